#pragma once
// A modal or modeless dialog whose controls come from a DialogTemplate: each widget placed at
// its converted position, its id as object name, its accessible name from its text (an edit
// field or combo box takes the label before it). IDOK accepts, IDCANCEL rejects.

#include <QDialog>
#include <QWidget>
#include <functional>

#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"

namespace lan::ui {

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  // Makes a control as a class of the window's own (an owner-drawn button, a path box that
  // takes drops); null leaves it to the template's kind. A made button still gets its text and
  // default state, a combo box its edit field, a progress bar no text.
  using ControlFactory = std::function<QWidget*(const ControlTemplate& control, QWidget* parent)>;

  explicit TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr,
                          ControlFactory factory = {});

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
  void PrepareMadeControl(QWidget* made, const ControlTemplate& control, QRect& rect);

  ControlFactory factory_;

  int templateId_;
  DialogUnits units_;
};

}  // namespace lan::ui
