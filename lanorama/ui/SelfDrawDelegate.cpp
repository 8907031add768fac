#include "lanorama/ui/SelfDrawDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

#include "lanorama/ui/ResultListModel.h"

namespace lan::lanorama {

QColor SelfDrawDelegate::ShadedRowColor(const QColor& window) {
  return QColor(std::max(0, window.red() - 10), std::max(0, window.green() - 10),
                std::max(0, window.blue() - 10));
}

void SelfDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem look(option);
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (index.data(ResultListModel::MarkedRole).toBool()) {
    look.palette.setColor(QPalette::Text, QColor(255, 0, 0));
    look.palette.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
  }
  if ((look.state & QStyle::State_Selected) && view != nullptr && view->hasFocus()) {
    look.state &= ~QStyle::State_Selected;
  } else if (index.row() % 2 == 1 && !(look.state & QStyle::State_Selected)) {
    painter->fillRect(look.rect, ShadedRowColor(look.palette.color(QPalette::Base)));
  }
  QStyledItemDelegate::paint(painter, look, index);
}

}  // namespace lan::lanorama
