#include "blockmule/ui/controls/CHoverButton.h"

namespace lan::blockmule {

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) {}

QColor CHoverButton::textColour() const { return QColor(0, 0, 0); }

bool CHoverButton::hot() const { return false; }

}  // namespace lan::blockmule
