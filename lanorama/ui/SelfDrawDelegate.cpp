#include "lanorama/ui/SelfDrawDelegate.h"

#include <QPainter>

#include "lanorama/ui/ResultListModel.h"

namespace lan::lanorama {

QColor SelfDrawDelegate::ShadedRowColor(const QColor& window) {
  return QColor(std::max(0, window.red() - 10), std::max(0, window.green() - 10),
                std::max(0, window.blue() - 10));
}

void SelfDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem look = WithoutCellFocus(option);
  const bool selected = (look.state & QStyle::State_Selected) != 0;
  if (index.data(ResultListModel::MarkedRole).toBool()) {
    if (selected) {
      // Red text on the blue highlight cannot be read: the highlight itself turns red.
      look.palette.setColor(QPalette::Highlight, MarkedHighlight());
      look.palette.setColor(QPalette::HighlightedText, Qt::white);
    } else {
      look.palette.setColor(QPalette::Text, MarkedText());
    }
  }
  if (!selected && index.row() % 2 == 1) {
    painter->fillRect(look.rect, ShadedRowColor(look.palette.color(QPalette::Base)));
  }
  QStyledItemDelegate::paint(painter, look, index);
}

}  // namespace lan::lanorama
