#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>

namespace lan::ui {

namespace {

QMessageBox::StandardButtons ButtonSet(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoInRussian: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButton EscapeButton(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoInRussian: return QMessageBox::No;
    default: return QMessageBox::Cancel;
  }
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           const QString& caption, Buttons buttons,
                                           QMessageBox::Icon icon) {
  QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text,
                  ButtonSet(buttons), parent);
  box.setEscapeButton(EscapeButton(buttons));
  if (buttons == Buttons::YesNoInRussian) {
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  }
  box.setTextFormat(Qt::PlainText);  // names from the network and the disk are never markup
  box.setAccessibleName(box.windowTitle());
  box.setAccessibleDescription(text);
  const int pressed = box.exec();
  // exec() gives the pressed button, or the escape button when the box was closed otherwise.
  return pressed == 0 ? EscapeButton(buttons) : static_cast<QMessageBox::StandardButton>(pressed);
}

}  // namespace lan::ui
