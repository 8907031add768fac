#pragma once
// A modal or modeless dialog whose controls come from a DialogTemplate: each widget placed at
// its converted position, its id as object name, its accessible name from its text (an edit
// field or combo box takes the label before it). IDOK accepts, IDCANCEL rejects.

#include <QDialog>
#include <QWidget>

#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"

namespace lan::ui {

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

  int templateId() const { return templateId_; }
  const DialogUnits& units() const { return units_; }

  // The control with that id, or null.
  QWidget* Control(int id) const;
  template <class T>
  T* Control(int id) const {
    return findChild<T*>(ControlName(id), Qt::FindDirectChildrenOnly);
  }

 private:
  QWidget* MakeControl(const ControlTemplate& control);

  int templateId_;
  DialogUnits units_;
};

}  // namespace lan::ui
