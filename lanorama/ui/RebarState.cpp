#include "lanorama/ui/RebarState.h"

#include <cstdio>
#include <sstream>

namespace lan::lanorama {

std::string FormatRebarState(const std::vector<BandState>& bands) {
  std::string out;
  for (const BandState& band : bands) {
    char line[64];
    std::snprintf(line, sizeof line, "wID=%04X,cx=%d,fStyle=%08X", band.id, band.width, band.style);
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::vector<BandState> ParseRebarState(const std::string& text) {
  std::vector<BandState> bands;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    BandState band;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "wID=%x,cx=%d,fStyle=%x%n", &band.id, &band.width, &band.style,
                    &consumed) == 3 &&
        static_cast<size_t>(consumed) == line.size()) {
      bands.push_back(band);
    }
  }
  return bands;
}

}  // namespace lan::lanorama
