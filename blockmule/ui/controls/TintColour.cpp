#include "blockmule/ui/controls/TintColour.h"

#include <algorithm>

namespace lan::blockmule {

namespace {

int Kept(int channel, int delta) {
  const int moved = channel + delta;
  return moved < 0 || moved > 255 ? channel : moved;
}

int Limited(int channel, int delta) { return std::clamp(channel + delta, 0, 255); }

}  // namespace

QColor TintKeepingChannels(QColor colour, int steps) {
  const int delta = steps * kTintStep;
  return QColor(Kept(colour.red(), delta), Kept(colour.green(), delta),
                Kept(colour.blue(), delta));
}

QColor TintLimitingChannels(QColor colour, int steps) {
  const int delta = steps * kTintStep;
  return QColor(Limited(colour.red(), delta), Limited(colour.green(), delta),
                Limited(colour.blue(), delta));
}

}  // namespace lan::blockmule
