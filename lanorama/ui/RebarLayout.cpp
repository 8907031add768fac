#include "lanorama/ui/RebarLayout.h"

#include <QLayout>
#include <algorithm>

namespace lan::lanorama {

namespace {

unsigned BandId(const QToolBar* bar) { return bar->objectName().toUInt(); }

}  // namespace

std::vector<BandState> CurrentBandLayout(const QMainWindow& window, const std::vector<RebarBand*>& bands) {
  // The window's layout lists its bars in the order of its rows and, inside a row, from the left,
  // hidden bars included: their places are kept for when they are shown again.
  std::vector<RebarBand*> order;
  if (const QLayout* layout = window.layout()) {
    for (int i = 0; const QLayoutItem* item = layout->itemAt(i); ++i) {
      auto* band = qobject_cast<RebarBand*>(item->widget());
      if (band != nullptr && std::find(bands.begin(), bands.end(), band) != bands.end() &&
          std::find(order.begin(), order.end(), band) == order.end()) {
        order.push_back(band);
      }
    }
  }
  for (RebarBand* band : bands) {
    if (std::find(order.begin(), order.end(), band) == order.end()) order.push_back(band);
  }

  std::vector<BandState> states;
  for (RebarBand* band : order) {
    BandState state;
    state.id = BandId(band);
    state.width = band->isVisible() ? band->width() : band->savedWidth();
    state.style = (states.empty() || window.toolBarBreak(band) ? unsigned{BandState::BREAK} : 0u) |
                  (band->isHidden() ? unsigned{BandState::HIDDEN} : 0u) |
                  (band->isMovable() ? unsigned{BandState::GRIPPER_ALWAYS} : unsigned{BandState::NO_GRIPPER});
    states.push_back(state);
  }
  return states;
}

void ApplyBandLayout(QMainWindow& window, const std::vector<RebarBand*>& bands,
                     const std::vector<BandState>& saved, RebarBand* alwaysShown) {
  struct Placed {
    RebarBand* band;
    BandState state;
  };
  std::vector<Placed> placed;
  auto isPlaced = [&](const RebarBand* band) {
    return std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.band == band; });
  };
  for (const BandState& state : saved) {
    auto named = std::find_if(bands.begin(), bands.end(),
                              [&](const RebarBand* band) { return BandId(band) == state.id; });
    if (named == bands.end() || isPlaced(*named)) continue;  // unknown, or named again
    placed.push_back({*named, state});
  }
  for (RebarBand* band : bands) {
    if (!isPlaced(band)) placed.push_back({band, BandState{BandId(band), 0, BandState::BREAK}});
  }

  // Out with all of them, then back in the saved order; a break before each band that starts
  // a row.
  for (const Placed& p : placed) window.removeToolBar(p.band);
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    if (i > 0 && (p.state.style & BandState::BREAK) != 0) window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, p.band);
    p.band->setVisible(p.band == alwaysShown || (p.state.style & BandState::HIDDEN) == 0);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const bool endsRow = i + 1 == placed.size() || (placed[i + 1].state.style & BandState::BREAK) != 0;
    const int width = std::clamp(placed[i].state.width, 0, kMaxBandWidth);
    placed[i].band->SetSavedWidth(endsRow ? 0 : width);
  }
}

}  // namespace lan::lanorama
