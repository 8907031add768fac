#pragma once
// Cells of the result list. The focused row is shown by one frame around the whole row (the
// view draws it), so no cell draws a focus frame of its own.

#include <QStyledItemDelegate>

namespace lan::lanorama {

class ResultRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  static QStyleOptionViewItem WithoutCellFocus(const QStyleOptionViewItem& option);
};

}  // namespace lan::lanorama
