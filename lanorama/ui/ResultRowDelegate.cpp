#include "lanorama/ui/ResultRowDelegate.h"

namespace lan::lanorama {

QStyleOptionViewItem ResultRowDelegate::WithoutCellFocus(const QStyleOptionViewItem& option) {
  QStyleOptionViewItem look(option);
  look.state &= ~QStyle::State_HasFocus;
  return look;
}

void ResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, WithoutCellFocus(option), index);
}

}  // namespace lan::lanorama
