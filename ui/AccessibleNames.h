#pragma once
// Names that screen readers (and tests driving a window from outside over AT-SPI) read for a
// control: the control's own text, or for an edit field or combo box the label before it.

#include <QString>

class QWidget;

namespace lan::ui {

// A menu, button or label text as spoken: mnemonic ampersands and the "\tKey" part removed,
// "&&" kept as one ampersand, blanks around trimmed ("Find now\tF5" -> "Find now").
QString PlainText(const QString& text);

// A menu item's text as written in a table ("&Save\tCtrl+S"): the item's own text, and the key
// after the tab (empty without one). The key belongs in the item's shortcut, never its text, so
// that a screen reader reads the text as the name and the key as the shortcut.
struct MenuText {
  QString text;
  QString key;
};
MenuText SplitMenuText(const QString& written);

// Gives `control` the accessible name `text` (as plain text) unless it already has one.
void NameControl(QWidget* control, const QString& text);

}  // namespace lan::ui
