#include "lanorama/ui/RebarState.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace lan::lanorama {

namespace {

// Reads `prefix` and a number up to `end` (or the end of the text); nothing unless the whole
// field is a number that fits. sscanf would take "12abc" and overflow silently.
template <typename T>
std::optional<T> Field(std::string_view& rest, std::string_view prefix, char end, int base) {
  if (rest.substr(0, prefix.size()) != prefix) return std::nullopt;
  rest.remove_prefix(prefix.size());
  const size_t stop = end == '\0' ? rest.size() : rest.find(end);
  if (stop == std::string_view::npos || stop == 0) return std::nullopt;
  T value{};
  const char* first = rest.data();
  const char* last = rest.data() + stop;
  const auto [ptr, error] = std::from_chars(first, last, value, base);
  if (error != std::errc() || ptr != last) return std::nullopt;
  rest.remove_prefix(end == '\0' ? stop : stop + 1);
  return value;
}

std::optional<BandState> ParseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto id = Field<unsigned>(line, "wID=", ',', 16);
  if (!id) return std::nullopt;
  const auto width = Field<int>(line, "cx=", ',', 10);
  if (!width) return std::nullopt;
  const auto style = Field<unsigned>(line, "fStyle=", '\0', 16);
  if (!style) return std::nullopt;
  return BandState{*id, *width, *style};
}

}  // namespace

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
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (auto band = ParseLine(rest.substr(0, end))) bands.push_back(*band);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return bands;
}

}  // namespace lan::lanorama
