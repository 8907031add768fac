#pragma once
// What a screen reader learns of a CLinkLabel: a link named by its text, its target as the value,
// and a press action that opens it.

#include <QAccessibleWidget>

namespace lan::blockmule {

class CLinkLabel;

class AccessibleLinkLabel : public QAccessibleWidget {
 public:
  explicit AccessibleLinkLabel(CLinkLabel* label);

  // The factory Qt asks for every object's interface.
  static QAccessibleInterface* Create(const QString& className, QObject* object);

  QString text(QAccessible::Text t) const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  CLinkLabel* label() const;
};

}  // namespace lan::blockmule
