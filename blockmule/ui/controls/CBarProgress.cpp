#include "blockmule/ui/controls/CBarProgress.h"

#include <QPainter>
#include <QPixmap>

#include "blockmule/ui/controls/ControlPainting.h"
#include "blockmule/ui/controls/TintColour.h"

namespace lan::blockmule {

CBarProgress::CBarProgress(QWidget* parent) : QProgressBar(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setTextVisible(false);
  // QProgressBar repaints only when its style's chunks would change, judged by the paintings it
  // did itself; this one changes with every pixel.
  connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

int CBarProgress::FilledWidth(int position, int lower, int upper, int width) {
  if (width <= 0 || upper <= lower || position <= lower) return 0;
  if (position >= upper) return width;
  // Both differences fit 33 bits and the width 31, so the product fits 64.
  const qint64 done = qint64(position) - lower;
  const qint64 range = qint64(upper) - lower;
  return int(done * width / range);
}

void CBarProgress::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  QPixmap canvas(size() * ratio);
  canvas.setDevicePixelRatio(ratio);
  {
    QPainter painter(&canvas);
    const SystemColours colours = ColoursOf(palette());
    painter.fillRect(rect(), colours.buttonFace);
    const int filled = FilledWidth(value(), minimum(), maximum(), width());
    if (filled > 0) {
      const QColor hi = colours.selection;
      const QColor light1 = TintKeepingChannels(hi, 1);
      const QColor light2 = TintKeepingChannels(hi, 2);
      const QColor light3 = TintKeepingChannels(hi, 3);
      const QColor dark1 = TintKeepingChannels(hi, -1);
      const QColor dark2 = TintKeepingChannels(hi, -2);
      const QColor shadowMid((colours.darkShadow.red() + colours.buttonShadow.red()) / 2,
                             (colours.darkShadow.green() + colours.buttonShadow.green()) / 2,
                             (colours.darkShadow.blue() + colours.buttonShadow.blue()) / 2);
      const int h = height();
      auto row = [&](int y, const QColor& c) {
        if (y >= 0 && y < h) painter.fillRect(QRect(0, y, filled, 1), c);
      };
      auto column = [&](int x, const QColor& c) {
        if (x >= 0 && x < width()) painter.fillRect(QRect(x, 0, 1, h), c);
      };
      painter.fillRect(QRect(0, 0, filled, h), light3);
      column(0, hi);
      // From the edges inwards; on a thin bar the lower rows win.
      row(3, light2);
      row(2, light1);
      row(1, hi);
      row(0, dark1);
      row(h - 5, light2);
      row(h - 4, light1);
      row(h - 3, hi);
      row(h - 2, dark1);
      row(h - 1, dark2);
      // The rounded right end, then its shadow on the face.
      const int end = filled - 1;
      if (end - 2 > 0) column(end - 2, light2);
      if (end - 1 > 0) column(end - 1, dark1);
      column(end, dark2);
      column(end + 1, shadowMid);
      column(end + 2, colours.buttonShadow);
      // Soften the left end's corners.
      if (h > 2 && filled > 1) {
        PlotPixel(painter, QPoint(0, 0), colours.buttonFace);
        PlotPixel(painter, QPoint(0, h - 1), colours.buttonFace);
        PlotPixel(painter, QPoint(1, 0), dark2);
        PlotPixel(painter, QPoint(0, 1), dark1);
        PlotPixel(painter, QPoint(1, h - 1), dark2);
        PlotPixel(painter, QPoint(0, h - 2), dark1);
      }
    }
  }
  QPainter(this).drawPixmap(0, 0, canvas);
}

}  // namespace lan::blockmule
