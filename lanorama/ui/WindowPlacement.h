#pragma once
// The main window's placement as kept in the "WindowPos" setting: the 44-byte record of the
// window's state and normal rectangle (length, flags, show command, minimised position,
// maximised position, normal rectangle as left, top, right, bottom), little-endian 32-bit fields.

#include <QPoint>
#include <QList>
#include <QMargins>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

namespace lan::lanorama {

struct WindowPlacement {
  static constexpr uint32_t kLength = 44;
  enum ShowCommand : uint32_t { SHOW_NORMAL = 1, SHOW_MINIMIZED = 2, SHOW_MAXIMIZED = 3 };

  uint32_t flags = 0;
  uint32_t showCommand = SHOW_NORMAL;
  QPoint minPosition{-1, -1};
  QPoint maxPosition{-1, -1};
  QRect normal;

  std::vector<uint8_t> ToBytes() const;
  // Nothing unless the record is exactly 44 bytes and says so in its length field, and its normal
  // rectangle has a width and a height (right beyond left, bottom below top).
  static std::optional<WindowPlacement> FromBytes(const std::vector<uint8_t>& bytes);
};

// Where a window saved at `saved` (its inside, without the frame the window manager adds around
// it by `frame`) opens now: on the screen area it overlaps most (the first when it overlaps
// none), moved and if need be shrunk so that the whole framed window lies on that area.
QRect FitOnScreen(const QRect& saved, const QList<QRect>& availableAreas, const QMargins& frame);

}  // namespace lan::lanorama
