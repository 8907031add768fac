#pragma once
// Whether a window can be shown at all: a display to show it on, or a platform the user chose.

#include <cstdlib>

namespace lan::ui {

inline bool HaveDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace lan::ui
