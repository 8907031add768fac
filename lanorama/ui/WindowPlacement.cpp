#include "lanorama/ui/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace lan::lanorama {

namespace {

void Put(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

int32_t Get(const std::vector<uint8_t>& in, size_t field) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[field * 4 + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<uint8_t> WindowPlacement::ToBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kLength);
  Put(out, kLength);
  Put(out, static_cast<int32_t>(flags));
  Put(out, static_cast<int32_t>(showCommand));
  Put(out, minPosition.x());
  Put(out, minPosition.y());
  Put(out, maxPosition.x());
  Put(out, maxPosition.y());
  Put(out, normal.left());
  Put(out, normal.top());
  Put(out, normal.left() + normal.width());  // right and bottom are exclusive
  Put(out, normal.top() + normal.height());
  return out;
}

std::optional<WindowPlacement> WindowPlacement::FromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != kLength || static_cast<uint32_t>(Get(bytes, 0)) != kLength) return std::nullopt;
  WindowPlacement p;
  p.flags = static_cast<uint32_t>(Get(bytes, 1));
  p.showCommand = static_cast<uint32_t>(Get(bytes, 2));
  p.minPosition = QPoint(Get(bytes, 3), Get(bytes, 4));
  p.maxPosition = QPoint(Get(bytes, 5), Get(bytes, 6));
  // A rectangle turned inside out, empty or wider than an int could not be a window's.
  const int64_t left = Get(bytes, 7), top = Get(bytes, 8);
  const int64_t width = Get(bytes, 9) - left, height = Get(bytes, 10) - top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  p.normal = QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
  return p;
}

QRect FitOnScreen(const QRect& saved, const QList<QRect>& availableAreas, const QMargins& frame) {
  if (availableAreas.isEmpty()) return saved;
  QRect area = availableAreas.first();
  int64_t best = 0;
  for (const QRect& candidate : availableAreas) {
    const QRect common = candidate.intersected(saved);
    const int64_t overlap = common.isEmpty() ? 0 : int64_t{common.width()} * common.height();
    if (overlap > best) {
      best = overlap;
      area = candidate;
    }
  }
  const QRect inside = area.marginsRemoved(frame);
  if (inside.isEmpty()) return saved;
  const int width = std::min(saved.width(), inside.width());
  const int height = std::min(saved.height(), inside.height());
  const int left = std::clamp(saved.left(), inside.left(), inside.right() + 1 - width);
  const int top = std::clamp(saved.top(), inside.top(), inside.bottom() + 1 - height);
  return QRect(left, top, width, height);
}

}  // namespace lan::lanorama
