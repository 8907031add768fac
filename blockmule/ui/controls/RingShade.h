#pragma once
// The shading of the round button's rings: a pixel at offset `d` from the centre gets
// w x upperLeft + (1 - w) x lowerRight per channel, w = (cos(phi) + 1) / 2, phi being the
// pixel's angle measured from the upper left (-135 degrees, y downwards).

#include <QColor>
#include <QPoint>

namespace lan::blockmule {

double RingWeight(QPoint d);
QColor RingColour(QPoint d, const QColor& upperLeft, const QColor& lowerRight);

}  // namespace lan::blockmule
