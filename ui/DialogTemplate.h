#pragma once
// A dialog declared as data: the caption, the client size and every control at its position in
// dialog units, each known by its numeric id. TemplateDialog builds the widgets from it.

#include <QRect>
#include <QString>
#include <vector>

namespace lan::ui {

// Ids the framework gives meaning to.
enum StandardId { IDOK = 1, IDCANCEL = 2, IDC_STATIC = -1 };

enum class ControlKind {
  Label,          // static text; its mnemonic moves the focus to the next control
  Icon,           // static picture
  PushButton,
  DefaultButton,  // the button Enter presses
  Edit,
  ComboBox,       // drop-down list without an edit field; the height is the dropped-down height
  EditComboBox,   // drop-down combo box with an edit field
  CheckBox,
  RadioButton,
  GroupBox,
  MultiLineEdit,  // several lines with a vertical scroll bar
  ProgressBar,
};

struct ControlTemplate {
  ControlKind kind;
  int id;
  QString text;
  QRect rect;  // dialog units
  bool hidden = false;
  bool disabled = false;
};

struct DialogTemplate {
  int id;
  QString caption;
  QSize size;  // client area, dialog units
  QString fontFamily;  // empty: the program's font
  int pointSize = 8;
  std::vector<ControlTemplate> controls;
};

// The id a control is found by: its object name.
QString ControlName(int id);

}  // namespace lan::ui
