#include "blockmule/ui/controls/ControlPainting.h"

#include <QPainter>
#include <QRegion>

namespace lan::blockmule {

SystemColours ColoursOf(const QPalette& palette) {
  const auto group = QPalette::Active;
  return SystemColours{
      palette.color(group, QPalette::Button),   palette.color(group, QPalette::Light),
      palette.color(group, QPalette::Midlight), palette.color(group, QPalette::Dark),
      palette.color(group, QPalette::Shadow),   palette.color(group, QPalette::WindowText),
      palette.color(group, QPalette::Highlight), palette.color(group, QPalette::ButtonText),
  };
}

void ForEachCirclePixel(QPoint centre, int radius,
                        const std::function<void(QPoint pixel, int step)>& plot) {
  if (radius < 0) return;
  int x = radius;
  int y = 0;
  int error = 1 - radius;
  for (int step = 0; x >= y; ++step) {
    const int cx = centre.x();
    const int cy = centre.y();
    for (const QPoint p : {QPoint(cx + x, cy + y), QPoint(cx + y, cy + x), QPoint(cx - y, cy + x),
                           QPoint(cx - x, cy + y), QPoint(cx - x, cy - y), QPoint(cx - y, cy - x),
                           QPoint(cx + y, cy - x), QPoint(cx + x, cy - y)}) {
      plot(p, step);
    }
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

QRegion CircleRegion(QPoint centre, int radius) {
  if (radius < 0) return {};
  // The widest pixel of the drawn circle on each row bounds that row.
  std::vector<int> half(static_cast<size_t>(radius) + 1, 0);
  ForEachCirclePixel(centre, radius, [&](QPoint p, int) {
    const int dy = std::abs(p.y() - centre.y());
    half[dy] = std::max(half[dy], std::abs(p.x() - centre.x()));
  });
  QRegion region;
  for (int dy = 0; dy <= radius; ++dy) {
    const int left = centre.x() - half[dy];
    const int width = 2 * half[dy] + 1;
    region += QRect(left, centre.y() - dy, width, 1);
    region += QRect(left, centre.y() + dy, width, 1);
  }
  return region;
}

void PlotPixel(QPainter& painter, QPoint pixel, const QColor& colour) {
  painter.fillRect(QRect(pixel, QSize(1, 1)), colour);
}

void DrawDottedRect(QPainter& painter, const QRect& rect, const QColor& colour) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // Walk the outline once so the dots keep their rhythm round the corners.
  int n = 0;
  auto dot = [&](int x, int y) {
    if (n++ % 2 == 0) PlotPixel(painter, QPoint(x, y), colour);
  };
  for (int x = rect.left(); x < rect.right(); ++x) dot(x, rect.top());
  for (int y = rect.top(); y < rect.bottom(); ++y) dot(rect.right(), y);
  for (int x = rect.right(); x > rect.left(); --x) dot(x, rect.bottom());
  for (int y = rect.bottom(); y > rect.top(); --y) dot(rect.left(), y);
  if (rect.width() == 1 || rect.height() == 1) PlotPixel(painter, rect.topLeft(), colour);
}

void DrawOutline(QPainter& painter, const QRect& rect, const QColor& colour) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
  painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
  painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

QRect DrawPushFrame(QPainter& painter, const QRect& rect, bool pressed,
                    const SystemColours& colours) {
  auto edge = [&painter](const QRect& r, const QColor& upperLeft, const QColor& lowerRight) {
    if (r.width() <= 0 || r.height() <= 0) return;
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), lowerRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), lowerRight);
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), upperLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), upperLeft);
  };
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  if (pressed) {
    DrawOutline(painter, rect, colours.darkShadow);
    DrawOutline(painter, inner, colours.buttonShadow);
  } else {
    edge(rect, colours.buttonHighlight, colours.darkShadow);
    edge(inner, colours.light3d, colours.buttonShadow);
  }
  return rect.adjusted(2, 2, -2, -2);
}

void DrawEmbossedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const SystemColours& colours) {
  painter.setPen(colours.buttonHighlight);
  painter.drawText(rect.translated(1, 1), flags, text);
  painter.setPen(colours.buttonShadow);
  painter.drawText(rect, flags, text);
}

}  // namespace lan::blockmule
