#pragma once
// The main window's bands as a layout that can be saved and put back: their order, the rows
// they form, their widths and whether they are shown.

#include <QMainWindow>
#include <vector>

#include "lanorama/ui/RebarBand.h"
#include "lanorama/ui/RebarState.h"

namespace lan::lanorama {

// No band is wider than this, whatever a saved layout says (wider than any screen).
inline constexpr int kMaxBandWidth = 16384;

// The bands as the window shows them, row by row and left to right, hidden ones at their places.
// BREAK marks each band that starts a row (the first always); the width is the band's own, or
// the one it was given when it is not on screen (0: as wide as its contents).
std::vector<BandState> CurrentBandLayout(const QMainWindow& window, const std::vector<RebarBand*>& bands);

// Puts the bands into the window's bar area in the saved order, rows and widths, shown or hidden
// as saved. What the saved layout does not name, or names a second time, is not trusted: such a
// band keeps its default place after the named ones, on a row of its own. `alwaysShown` (the
// menu) is never hidden. The last band of a row takes the rest of the row, as it always does.
void ApplyBandLayout(QMainWindow& window, const std::vector<RebarBand*>& bands,
                     const std::vector<BandState>& saved, RebarBand* alwaysShown);

}  // namespace lan::lanorama
