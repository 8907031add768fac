#include "blockmule/ui/controls/AccessibleLinkLabel.h"

#include <QMetaObject>

#include "blockmule/ui/controls/CLinkLabel.h"

namespace lan::blockmule {

AccessibleLinkLabel::AccessibleLinkLabel(CLinkLabel* label)
    : QAccessibleWidget(label, QAccessible::Link) {}

QAccessibleInterface* AccessibleLinkLabel::Create(const QString&, QObject* object) {
  if (auto* label = qobject_cast<CLinkLabel*>(object)) return new AccessibleLinkLabel(label);
  return nullptr;
}

CLinkLabel* AccessibleLinkLabel::label() const { return static_cast<CLinkLabel*>(widget()); }

QString AccessibleLinkLabel::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name: {
      const QString name = label()->accessibleName();
      return name.isEmpty() ? label()->text() : name;
    }
    case QAccessible::Value: return label()->target();
    default: return QAccessibleWidget::text(t);
  }
}

QStringList AccessibleLinkLabel::actionNames() const {
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleLinkLabel::doAction(const QString& actionName) {
  if (actionName == pressAction()) {
    // Later, so a message box does not hold up the screen reader's call.
    QMetaObject::invokeMethod(label(), &CLinkLabel::Open, Qt::QueuedConnection);
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

}  // namespace lan::blockmule
