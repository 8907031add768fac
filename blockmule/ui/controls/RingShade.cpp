#include "blockmule/ui/controls/RingShade.h"

#include <cmath>

namespace lan::blockmule {

double RingWeight(QPoint d) {
  if (d.isNull()) return 0.5;
  const double phi = std::atan2(double(d.y()), double(d.x())) + 3.0 * M_PI / 4.0;
  return (std::cos(phi) + 1.0) / 2.0;
}

QColor RingColour(QPoint d, const QColor& upperLeft, const QColor& lowerRight) {
  const double w = RingWeight(d);
  auto mix = [w](int a, int b) { return int(std::lround(w * a + (1.0 - w) * b)); };
  return QColor(mix(upperLeft.red(), lowerRight.red()), mix(upperLeft.green(), lowerRight.green()),
                mix(upperLeft.blue(), lowerRight.blue()));
}

}  // namespace lan::blockmule
