#include "blockmule/ui/controls/CRoundButton.h"

#include <algorithm>

namespace lan::blockmule {

CRoundButton::CRoundButton(QWidget* parent) : QPushButton(parent) {}

void CRoundButton::Bind() {}

QPoint CRoundButton::centre() const { return QPoint(radius(), radius()); }

int CRoundButton::radius() const { return std::max(0, std::min(width(), height()) / 2 - 1); }

bool CRoundButton::hitButton(const QPoint& pos) const { return QPushButton::hitButton(pos); }

}  // namespace lan::blockmule
