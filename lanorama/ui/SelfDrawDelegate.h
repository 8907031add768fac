#pragma once
// Rows in the "SelfDraw" grid mode: marked rows in red, odd rows shaded. Selected rows keep the
// highlight; a marked one among them is highlighted in dark red, so the mark still shows.

#include "lanorama/ui/ResultRowDelegate.h"

namespace lan::lanorama {

class SelfDrawDelegate : public ResultRowDelegate {
  Q_OBJECT
 public:
  using ResultRowDelegate::ResultRowDelegate;

  // The text of a marked row that is not selected.
  static QColor MarkedText() { return QColor(255, 0, 0); }
  // The highlight of a selected marked row, under white text.
  static QColor MarkedHighlight() { return QColor(178, 34, 34); }
  // The window colour with each channel lowered by 10 (never below 0).
  static QColor ShadedRowColor(const QColor& window);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace lan::lanorama
