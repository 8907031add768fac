#include "blockmule/ui/controls/CFoldButton.h"

namespace lan::blockmule {

CFoldButton::CFoldButton(QWidget* parent) : QPushButton(parent) {}

void CFoldButton::Bind() { resize(width() + 12, height()); }

bool CFoldButton::unfolded() const { return false; }

void CFoldButton::setUnfolded(bool) {}

}  // namespace lan::blockmule
