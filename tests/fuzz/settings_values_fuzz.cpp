// Lanorama's stored settings values as another program, an old version or a damaged file may
// leave them: the window placement bytes ("WindowPos"), the band layout text ("RebarState") put
// into a real window's bar area. ("ShowGrig" is compared with two words, GridModeFromSetting:
// nothing to parse.)

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <memory>

#include "lanorama/ui/RebarBand.h"
#include "lanorama/ui/RebarLayout.h"
#include "lanorama/ui/RebarState.h"
#include "lanorama/ui/WindowPlacement.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;
using namespace lan::lanorama;

namespace {

constexpr unsigned kBandIds[] = {128, 59494, 59392, 59493};  // the menu band first, as in the window

struct Window {
  Window() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "settings_values_fuzz";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    window = std::make_unique<QMainWindow>();
    for (unsigned id : kBandIds) {
      auto* band = new RebarBand(QString::number(id), window.get());
      band->setObjectName(QString::number(id));
      window->addToolBar(Qt::TopToolBarArea, band);
      bands.push_back(band);
    }
  }
  std::unique_ptr<QApplication> app;
  std::unique_ptr<QMainWindow> window;
  std::vector<RebarBand*> bands;
};

Window& TheWindow() {
  static Window w;
  return w;
}

bool SameLayout(const std::vector<BandState>& a, const std::vector<BandState>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BandState& x, const BandState& y) {
    return x.id == y.id && x.width == y.width && x.style == y.style;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // WindowPos: a record that reads gives back the same bytes, its rectangle a real one.
  const std::vector<uint8_t> bytes(data, data + size);
  if (const std::optional<WindowPlacement> p = WindowPlacement::FromBytes(bytes)) {
    FUZZ_CHECK(size == WindowPlacement::kLength);
    FUZZ_CHECK(p->normal.width() >= 0 && p->normal.height() >= 0);
    FUZZ_CHECK(p->ToBytes() == bytes);
  }

  const std::vector<std::string> texts = fuzz::Texts(data, size, 1);

  // RebarState: what reads as bands writes back the same.
  const std::vector<BandState> saved = ParseRebarState(texts[0]);
  FUZZ_CHECK(SameLayout(ParseRebarState(FormatRebarState(saved)), saved));

  // Put into the window: every band once, the menu shown, widths in bounds; the layout the
  // window then has is saved and put back unchanged.
  Window& w = TheWindow();
  ApplyBandLayout(*w.window, w.bands, saved, w.bands[0]);
  const std::vector<BandState> now = CurrentBandLayout(*w.window, w.bands);
  FUZZ_CHECK(now.size() == w.bands.size());
  for (unsigned id : kBandIds) {
    FUZZ_CHECK(std::count_if(now.begin(), now.end(), [&](const BandState& s) { return s.id == id; }) == 1);
  }
  FUZZ_CHECK(!w.bands[0]->isHidden());
  for (const BandState& s : now) FUZZ_CHECK(s.width >= 0 && s.width <= kMaxBandWidth);
  FUZZ_CHECK((now.front().style & BandState::BREAK) != 0);

  ApplyBandLayout(*w.window, w.bands, ParseRebarState(FormatRebarState(now)), w.bands[0]);
  FUZZ_CHECK(SameLayout(CurrentBandLayout(*w.window, w.bands), now));
  return 0;
}
