#pragma once
// "Search": the modeless dialog that looks for a text in the names of the listed results and
// selects the next hit, downwards or upwards, staying open between searches.

#include <functional>

#include "ui/TemplateDialog.h"

namespace lan::lanorama {

class CLanoramaView;

enum FindDialogId {
  IDD_FIND_IN_LIST = 106,
  IDC_FIND_TEXT = 1005,
  IDC_FIND_MATCH_CASE = 1004,
  IDC_FIND_WHOLE_NAME = 1015,
  IDC_FIND_REGULAR_EXPRESSION = 1006,
  IDC_FIND_UP = 1010,
  IDC_FIND_DOWN = 1011,
  IDC_FIND_NEXT = 1012,
  IDC_FIND_HELP = 1014,
};

const ui::DialogTemplate& FindInListTemplate();

class CFindInListDialog : public ui::TemplateDialog {
  Q_OBJECT
 public:
  // `resultView` gives the result list when it is the view shown, else null.
  CFindInListDialog(std::function<CLanoramaView*()> resultView, QWidget* parent);

  // The options of the boxes, as FindNext takes them.
  unsigned Options() const;

 private:
  void FindNext();

  std::function<CLanoramaView*()> resultView_;
};

}  // namespace lan::lanorama
