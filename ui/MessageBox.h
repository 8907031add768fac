#pragma once
// Message boxes with a given text, caption, buttons and icon. An empty caption is the program's
// name, as framework message boxes have it.

#include <QMessageBox>
#include <QString>

namespace lan::ui {

// YesNoInRussian: Yes and No captioned "Да" and "Нет", for questions whose text is Russian (and
// names its answers so).
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoInRussian };

// Shows the modal box and returns the button pressed (Escape or closing the box gives Cancel,
// or No where there is no Cancel).
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           const QString& caption = {},
                                           Buttons buttons = Buttons::Ok,
                                           QMessageBox::Icon icon = QMessageBox::NoIcon);

}  // namespace lan::ui
