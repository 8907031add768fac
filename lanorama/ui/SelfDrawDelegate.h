#pragma once
// Rows in the "SelfDraw" grid mode: marked rows in red, odd rows shaded, and no selection
// highlight while the list has the focus (the current row shows by its focus frame alone).

#include <QStyledItemDelegate>

namespace lan::lanorama {

class SelfDrawDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The window colour with each channel lowered by 10 (never below 0).
  static QColor ShadedRowColor(const QColor& window);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace lan::lanorama
