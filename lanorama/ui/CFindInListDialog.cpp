#include "lanorama/ui/CFindInListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "lanorama/ui/CLanoramaView.h"
#include "lanorama/ui/FindInList.h"

namespace lan::lanorama {

using ui::ControlKind;

const ui::DialogTemplate& FindInListTemplate() {
  static const ui::DialogTemplate t{
      .id = IDD_FIND_IN_LIST,
      .caption = QStringLiteral("Search"),
      .size = QSize(250, 63),
      .fontFamily = QStringLiteral("MS Sans Serif"),
      .pointSize = 8,
      .controls = {
          {ControlKind::Label, ui::IDC_STATIC, QStringLiteral("&Search for "), QRect(6, 7, 36, 8)},
          {ControlKind::EditComboBox, IDC_FIND_TEXT, {}, QRect(45, 5, 137, 30)},
          {ControlKind::CheckBox, IDC_FIND_MATCH_CASE, QStringLiteral("&Match case"), QRect(6, 22, 53, 10)},
          {ControlKind::CheckBox, IDC_FIND_WHOLE_NAME, QStringLiteral("&Whole file name"), QRect(6, 34, 67, 10)},
          {ControlKind::CheckBox, IDC_FIND_REGULAR_EXPRESSION, QStringLiteral("&Regular expression"),
           QRect(6, 46, 76, 10), true},
          {ControlKind::GroupBox, ui::IDC_STATIC, QStringLiteral("Direction"), QRect(126, 19, 55, 37)},
          {ControlKind::RadioButton, IDC_FIND_UP, QStringLiteral("&Up"), QRect(132, 31, 25, 10)},
          {ControlKind::RadioButton, IDC_FIND_DOWN, QStringLiteral("&Down"), QRect(132, 41, 35, 10)},
          {ControlKind::DefaultButton, IDC_FIND_NEXT, QStringLiteral("&Find Next"), QRect(194, 5, 50, 15)},
          {ControlKind::PushButton, ui::IDCANCEL, QStringLiteral("C&ancel"), QRect(194, 23, 50, 15)},
          {ControlKind::PushButton, IDC_FIND_HELP, QStringLiteral("&Help"), QRect(194, 41, 50, 14)},
      }};
  return t;
}

CFindInListDialog::CFindInListDialog(std::function<CLanoramaView*()> resultView, QWidget* parent)
    : TemplateDialog(FindInListTemplate(), parent), resultView_(std::move(resultView)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(QStringLiteral(":/lanorama/search-in-list.svg")));
  Control<QRadioButton>(IDC_FIND_DOWN)->setChecked(true);
  Control<QComboBox>(IDC_FIND_TEXT)->setInsertPolicy(QComboBox::NoInsert);  // its list stays empty
  connect(Control<QPushButton>(IDC_FIND_NEXT), &QPushButton::clicked, this, &CFindInListDialog::FindNext);
  // Closing by Cancel or Escape ends this dialog; the next command makes a fresh one.
  connect(this, &QDialog::finished, this, &QWidget::close);
}

unsigned CFindInListDialog::Options() const {
  unsigned options = 0;
  if (Control<QCheckBox>(IDC_FIND_MATCH_CASE)->isChecked()) options |= FIND_MATCH_CASE;
  if (Control<QCheckBox>(IDC_FIND_REGULAR_EXPRESSION)->isChecked()) options |= FIND_REGULAR_EXPRESSION;
  if (Control<QCheckBox>(IDC_FIND_WHOLE_NAME)->isChecked()) options |= FIND_WHOLE_NAME;
  if (Control<QRadioButton>(IDC_FIND_DOWN)->isChecked()) options |= FIND_DOWN;
  return options;
}

void CFindInListDialog::FindNext() {
  if (CLanoramaView* view = resultView_()) {
    view->FindNext(Control<QComboBox>(IDC_FIND_TEXT)->currentText().toStdString(), Options());
  }
}

}  // namespace lan::lanorama
