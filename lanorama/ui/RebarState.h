#pragma once
// The bands' layout as kept under "RebarState", value "RebarStateInfo (v1.00)": one line per
// band, "wID=%04X,cx=%d,fStyle=%08X", lines joined by a line feed. The lines come in the bands'
// order, row by row and left to right; a band with BREAK starts a row.

#include <string>
#include <vector>

namespace lan::lanorama {

struct BandState {
  // Style bits as the rebar keeps them.
  enum : unsigned { BREAK = 0x01, HIDDEN = 0x08, GRIPPER_ALWAYS = 0x80, NO_GRIPPER = 0x100 };
  unsigned id = 0;
  int width = 0;
  unsigned style = 0;
};

std::string FormatRebarState(const std::vector<BandState>& bands);
// The lines that read as bands, numbers that fit included; others are left out. A line may end
// in a carriage return (a value written on Windows).
std::vector<BandState> ParseRebarState(const std::string& text);

inline constexpr const char* kRebarStateKey = "Software\\QV\\Lanorama\\RebarState";
inline constexpr const char* kRebarStateValue = "RebarStateInfo (v1.00)";

}  // namespace lan::lanorama
