#pragma once
// The copier's two dialogs as data: the main dialog 102 and the About box 100.

#include <QWidget>

#include "ui/DialogTemplate.h"

namespace lan::fetchwise {

const ui::DialogTemplate& FetchwiseDialogTemplate();
const ui::DialogTemplate& AboutBoxTemplate();

// "&About Fetchwise...": the menu entry that opens the About box.
QString AboutCommandText();

// The program icon (our own drawing).
QIcon FetchwiseIcon();

void RunAboutBox(QWidget* parent);

}  // namespace lan::fetchwise
