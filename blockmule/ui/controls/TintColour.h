#pragma once
// Lighter and darker tints of a colour, a number of steps of 51 per channel each way. Two rules
// for a channel that would leave 0..255: the progress bar keeps the channel's value, the fold
// button's arrow limits it to 0 or 255.

#include <QColor>

namespace lan::blockmule {

inline constexpr int kTintStep = 51;

// The tint `steps` steps away, each step moving every channel by 51; a channel that a step would
// take out of 0..255 keeps its value for that step.
QColor TintKeepingChannels(QColor colour, int steps);
// Each channel moved by steps * 51, limited to 0..255.
QColor TintLimitingChannels(QColor colour, int steps);

}  // namespace lan::blockmule
