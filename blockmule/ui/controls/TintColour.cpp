#include "blockmule/ui/controls/TintColour.h"

#include <algorithm>
#include <cstdlib>

namespace lan::blockmule {

namespace {

int Kept(int channel, int delta) {
  const int moved = channel + delta;
  return moved < 0 || moved > 255 ? channel : moved;
}

int Limited(int channel, int delta) { return std::clamp(channel + delta, 0, 255); }

}  // namespace

QColor TintKeepingChannels(QColor colour, int steps) {
  // Step by step: each tint is the one before it moved once more, so a channel stops at the
  // last value that stayed inside.
  const int delta = steps < 0 ? -kTintStep : kTintStep;
  int r = colour.red(), g = colour.green(), b = colour.blue();
  for (int i = 0; i < std::abs(steps); ++i) {
    r = Kept(r, delta);
    g = Kept(g, delta);
    b = Kept(b, delta);
  }
  return QColor(r, g, b);
}

QColor TintLimitingChannels(QColor colour, int steps) {
  const int delta = steps * kTintStep;
  return QColor(Limited(colour.red(), delta), Limited(colour.green(), delta),
                Limited(colour.blue(), delta));
}

}  // namespace lan::blockmule
