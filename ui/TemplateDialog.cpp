#include "ui/TemplateDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui/AccessibleNames.h"

namespace lan::ui {

namespace {

QFont DialogFont(const DialogTemplate& t) {
  QFont font = t.fontFamily.isEmpty() ? QApplication::font() : QFont(t.fontFamily);
  font.setPointSize(t.pointSize);
  return font;
}

bool TakesNameFromLabel(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::ComboBox ||
         kind == ControlKind::EditComboBox;
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& t, QWidget* parent, ControlFactory factory)
    : QDialog(parent), factory_(std::move(factory)), templateId_(t.id),
      units_(DialogUnits::ForFont(DialogFont(t))) {
  setFont(DialogFont(t));
  // A dialog of fixed size has nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(t.caption);
  setAccessibleName(t.caption);
  setObjectName(ControlName(t.id));
  setFixedSize(units_.ToPixelsX(t.size.width()), units_.ToPixelsY(t.size.height()));

  QLabel* labelBefore = nullptr;
  QWidget* previous = nullptr;
  std::vector<QWidget*> groups;
  for (const ControlTemplate& c : t.controls) {
    QWidget* w = MakeControl(c);
    if (TakesNameFromLabel(c.kind) && labelBefore != nullptr) NameControl(w, labelBefore->text());
    NameControl(w, c.text);
    // A label's mnemonic focuses the control that follows it, as in a Windows dialog.
    if (labelBefore != nullptr && previous == labelBefore && w->focusPolicy() != Qt::NoFocus) {
      labelBefore->setBuddy(w);
    }
    if (c.kind == ControlKind::GroupBox) groups.push_back(w);
    if (c.kind == ControlKind::Label) labelBefore = qobject_cast<QLabel*>(w);  // null for a made line
    previous = w;
  }
  // A group box frames the controls after it; it must not cover them.
  for (QWidget* g : groups) g->lower();
}

QWidget* TemplateDialog::Control(int id) const {
  return findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

QWidget* TemplateDialog::MakeControl(const ControlTemplate& c) {
  QWidget* w = factory_ ? factory_(c, this) : nullptr;
  QRect rect = units_.ToPixels(c.rect);
  if (w != nullptr) PrepareMadeControl(w, c, rect);
  else switch (c.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(c.text, this);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      w = label;
      break;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(this);
      label->setAccessibleName(PlainText(c.text));
      w = label;
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(c.text, this);
      button->setAutoDefault(false);
      button->setDefault(c.kind == ControlKind::DefaultButton);
      if (c.id == IDOK) connect(button, &QPushButton::clicked, this, &QDialog::accept);
      if (c.id == IDCANCEL) connect(button, &QPushButton::clicked, this, &QDialog::reject);
      w = button;
      break;
    }
    case ControlKind::Edit:
      w = new QLineEdit(this);
      break;
    case ControlKind::ComboBox:
    case ControlKind::EditComboBox: {
      auto* combo = new QComboBox(this);
      combo->setEditable(c.kind == ControlKind::EditComboBox);
      // What the list holds is offered there, never completed into the field unasked.
      if (combo->isEditable()) combo->setCompleter(nullptr);
      // The template's height is the dropped-down list's; the field is as high as the font needs.
      rect.setHeight(combo->sizeHint().height());
      w = combo;
      break;
    }
    case ControlKind::CheckBox:
      w = new QCheckBox(c.text, this);
      break;
    case ControlKind::RadioButton:
      w = new QRadioButton(c.text, this);
      break;
    case ControlKind::GroupBox:
      w = new QGroupBox(c.text, this);
      break;
    case ControlKind::MultiLineEdit: {
      auto* edit = new QPlainTextEdit(this);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      // Tab moves on to the next control, as in a dialog's edit box.
      edit->setTabChangesFocus(true);
      w = edit;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(this);
      bar->setTextVisible(false);
      w = bar;
      break;
    }
  }
  w->setObjectName(ControlName(c.id));
  w->setGeometry(rect);
  if (c.hidden) w->hide();
  if (c.disabled) w->setEnabled(false);
  return w;
}

void TemplateDialog::PrepareMadeControl(QWidget* w, const ControlTemplate& c, QRect& rect) {
  w->setParent(this);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(c.text);
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    button->setAutoDefault(false);
    button->setDefault(c.kind == ControlKind::DefaultButton);
    if (c.id == IDOK) connect(button, &QPushButton::clicked, this, &QDialog::accept);
    if (c.id == IDCANCEL) connect(button, &QPushButton::clicked, this, &QDialog::reject);
  }
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(c.text);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setEditable(c.kind == ControlKind::EditComboBox);
    if (combo->isEditable()) combo->setCompleter(nullptr);
    rect.setHeight(combo->sizeHint().height());
  }
  if (auto* bar = qobject_cast<QProgressBar*>(w)) bar->setTextVisible(false);
}

}  // namespace lan::ui
