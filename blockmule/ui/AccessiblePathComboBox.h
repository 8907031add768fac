#pragma once
// What screen readers are told about a path box: its name stays "Source path" or "Destination
// path" whatever path it holds (Qt's combo box on Linux gives its text as its name), and the path
// is its value.

#include <QAccessibleWidget>

namespace lan::blockmule {

class CPathComboBox;

class AccessiblePathComboBox final : public QAccessibleWidget {
 public:
  explicit AccessiblePathComboBox(CPathComboBox* box);
  // The factory for QAccessible::installFactory.
  static QAccessibleInterface* Create(const QString& className, QObject* object);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  CPathComboBox* box() const;
};

}  // namespace lan::blockmule
