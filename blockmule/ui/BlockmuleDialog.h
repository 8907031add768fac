#pragma once
// The copier's main dialog as data: template 102, the tooltip texts, the window menu's entry.

#include <QString>
#include <utility>
#include <vector>

#include "ui/DialogTemplate.h"

namespace lan::blockmule {

const ui::DialogTemplate& BlockmuleDialogTemplate();

// Control id and tooltip, in the order the tooltip tools are added.
const std::vector<std::pair<int, QString>>& BlockmuleTooltips();
// The controls whose tooltip shows also while they are disabled: the first of them under the
// mouse speaks for the dialog's background there.
const std::vector<int>& TooltipRelayIds();

// "&About Blockmule...": the entry that opens the About box from the window's own menu.
QString AboutCommandText();

}  // namespace lan::blockmule
