#include "ui/DialogUnits.h"

#include <QFontMetrics>

namespace lan::ui {

namespace {

// a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits DialogUnits::ForFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits((width / 26 + 1) / 2, metrics.height());
}

int DialogUnits::ToPixelsX(int x) const { return MulDiv(x, baseX_, 4); }
int DialogUnits::ToPixelsY(int y) const { return MulDiv(y, baseY_, 8); }

QRect DialogUnits::ToPixels(const QRect& du) const {
  return QRect(ToPixelsX(du.x()), ToPixelsY(du.y()), ToPixelsX(du.width()), ToPixelsY(du.height()));
}

}  // namespace lan::ui
