#include "blockmule/ui/controls/CRoundButton.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "blockmule/ui/controls/ControlPainting.h"
#include "blockmule/ui/controls/RingShade.h"

namespace lan::blockmule {

namespace {
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;

int Side(const QWidget& w) { return std::max(0, std::min(w.width(), w.height())); }

// A circle whose every pixel is shaded by its angle between `upperLeft` and `lowerRight`.
void DrawShadedCircle(QPainter& painter, QPoint centre, int radius, const QColor& upperLeft,
                      const QColor& lowerRight) {
  ForEachCirclePixel(centre, radius, [&](QPoint p, int) {
    PlotPixel(painter, p, RingColour(p - centre, upperLeft, lowerRight));
  });
}

void DrawCircle(QPainter& painter, QPoint centre, int radius, const QColor& colour) {
  ForEachCirclePixel(centre, radius, [&](QPoint p, int) { PlotPixel(painter, p, colour); });
}
}  // namespace

CRoundButton::CRoundButton(QWidget* parent) : CHoverButton(parent) {}

void CRoundButton::Bind() {
  bound_ = true;
  CutToCircle();
}

void CRoundButton::CutToCircle() {
  if (Side(*this) == 0) {
    // Nothing to show; an empty mask would mean no mask at all.
    setMask(QRegion(0, 0, 1, 1));
    return;
  }
  setMask(CircleRegion(centre(), radius()));
}

void CRoundButton::resizeEvent(QResizeEvent* event) {
  CHoverButton::resizeEvent(event);
  if (bound_) CutToCircle();
}

QPoint CRoundButton::centre() const {
  const int half = Side(*this) / 2;
  return QPoint(half, half);
}

int CRoundButton::radius() const { return std::max(0, Side(*this) / 2 - 1); }

bool CRoundButton::hitButton(const QPoint& pos) const {
  if (Side(*this) == 0) return false;
  const QPoint d = pos - centre();
  const qint64 r = radius();
  return qint64(d.x()) * d.x() + qint64(d.y()) * d.y() <= r * r;
}

bool CRoundButton::IsOverButton(const QPoint& pos) const { return hitButton(pos); }

QRect CRoundButton::TextArea() const {
  const int r = radius();
  return QRect(centre() - QPoint(r, r), QSize(2 * r + 1, 2 * r + 1));
}

void CRoundButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SystemColours colours = ColoursOf(palette());
  painter.fillRect(rect(), colours.buttonFace);
  if (Side(*this) == 0) return;
  const QPoint c = centre();
  int r = radius();
  const bool pressed = isDown();
  const bool focused = hasFocus();
  if (focused) {
    DrawCircle(painter, c, r, colours.buttonText);
    --r;
  }
  if (isFlat()) {
    DrawCircle(painter, c, r, colours.buttonText);
    DrawCircle(painter, c, r - 1, colours.buttonHighlight);
  } else {
    QColor outerFrom = colours.buttonHighlight, outerTo = colours.darkShadow;
    QColor innerFrom = colours.light3d, innerTo = colours.buttonShadow;
    if (pressed) {
      std::swap(outerFrom, outerTo);
      std::swap(innerFrom, innerTo);
    }
    DrawShadedCircle(painter, c, r, outerFrom, outerTo);
    DrawShadedCircle(painter, c, r - 1, innerFrom, innerTo);
  }

  painter.save();
  painter.setClipRegion(CircleRegion(c, radius() - 2), Qt::IntersectClip);
  painter.setFont(font());
  QRect textRect = TextArea();
  if (pressed) textRect.translate(1, 1);
  if (isEnabled()) {
    painter.setPen(textColour());
    painter.drawText(textRect, kTextFlags, text());
  } else {
    DrawEmbossedText(painter, textRect, kTextFlags, text(), colours);
  }
  painter.restore();

  if (focused) {
    ForEachCirclePixel(c, radius() - 4, [&](QPoint p, int step) {
      if (step % 2 == 0) PlotPixel(painter, p, colours.buttonText);
    });
  }
}

}  // namespace lan::blockmule
