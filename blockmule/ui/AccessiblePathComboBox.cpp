#include "blockmule/ui/AccessiblePathComboBox.h"

#include <QAbstractItemView>

#include "blockmule/ui/CPathComboBox.h"

namespace lan::blockmule {

AccessiblePathComboBox::AccessiblePathComboBox(CPathComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QAccessibleInterface* AccessiblePathComboBox::Create(const QString&, QObject* object) {
  if (auto* box = qobject_cast<CPathComboBox*>(object)) return new AccessiblePathComboBox(box);
  return nullptr;
}

CPathComboBox* AccessiblePathComboBox::box() const { return static_cast<CPathComboBox*>(widget()); }

QString AccessiblePathComboBox::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name: {
      const QString name = box()->accessibleName();
      return name.isEmpty() ? box()->toolTip() : name;
    }
    case QAccessible::Value: return box()->currentText();
    default: return QAccessibleWidget::text(t);
  }
}

QAccessible::State AccessiblePathComboBox::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.editable = true;
  s.expandable = true;
  s.expanded = box()->view() != nullptr && box()->view()->isVisible();
  return s;
}

QStringList AccessiblePathComboBox::actionNames() const {
  return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void AccessiblePathComboBox::doAction(const QString& actionName) {
  if (actionName == showMenuAction()) {
    box()->showPopup();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

}  // namespace lan::blockmule
