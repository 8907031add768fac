#include "lanorama/ui/RebarBand.h"

namespace lan::lanorama {

RebarBand::RebarBand(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void RebarBand::SetSavedWidth(int width) {
  savedWidth_ = std::max(0, width);
  updateGeometry();
}

QSize RebarBand::sizeHint() const {
  QSize hint = QToolBar::sizeHint();
  // The row's layout gives a band what it asks for while there is room, and never less than
  // its minimum; a user's drag inside the row takes precedence over this.
  if (savedWidth_ > 0) hint.setWidth(savedWidth_);
  return hint;
}

}  // namespace lan::lanorama
