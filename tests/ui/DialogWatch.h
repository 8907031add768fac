#pragma once
// Takes down the caption of every dialog and message box that comes up while it lives, modal or
// not, at once or later, and closes it: a test can tell that nothing was said as well as what.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>

class DialogWatch : public QObject {
 public:
  DialogWatch() { qApp->installEventFilter(this); }
  ~DialogWatch() override { qApp->removeEventFilter(this); }
  QStringList captions;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(object);
    if (event->type() == QEvent::Show && dialog != nullptr && dialog->isWindow()) {
      captions << dialog->windowTitle();
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }
    return false;
  }
};
