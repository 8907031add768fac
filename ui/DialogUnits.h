#pragma once
// Dialog units: positions in a dialog template are given in quarters of the dialog font's
// average character width and eighths of its height, so a layout keeps its proportions in any
// font. The base sizes are computed as Windows computes them.

#include <QFont>
#include <QRect>

namespace lan::ui {

class DialogUnits {
 public:
  DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}
  // Base width: the advance of "A".."Z" "a".."z" divided by 52, rounded; base height: the
  // font's height.
  static DialogUnits ForFont(const QFont& font);

  int baseX() const { return baseX_; }
  int baseY() const { return baseY_; }

  // Rounded to the nearest pixel, halves away from zero.
  int ToPixelsX(int x) const;
  int ToPixelsY(int y) const;
  QRect ToPixels(const QRect& dialogUnits) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace lan::ui
