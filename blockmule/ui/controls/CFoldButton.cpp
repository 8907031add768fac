#include "blockmule/ui/controls/CFoldButton.h"

#include <QPainter>
#include <QPixmap>

#include "blockmule/ui/controls/ControlPainting.h"
#include "blockmule/ui/controls/TintColour.h"

namespace lan::blockmule {

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic |
                           Qt::TextSingleLine;
constexpr int kMargin = 2;  // between the arrow and the right end
}  // namespace

CFoldButton::CFoldButton(QWidget* parent) : QPushButton(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  playPressTimer_.setSingleShot(true);
  playPressTimer_.setInterval(kPlayPressMs);
  connect(&playPressTimer_, &QTimer::timeout, this, [this] {
    playPress_ = false;
    update();
  });
  // Connected before anyone else: the owner's clicked() handler already sees the new direction.
  // The keyboard's clicks flip it too, so the arrow never disagrees with the fold.
  connect(this, &QAbstractButton::clicked, this, &CFoldButton::Flip);
}

void CFoldButton::Bind() { resize(width() + 12, height()); }

bool CFoldButton::unfolded() const { return unfolded_; }

void CFoldButton::setUnfolded(bool unfolded) {
  if (unfolded_ == unfolded) return;
  unfolded_ = unfolded;
  update();
}

QRect CFoldButton::ArrowRect(QSize size, bool unfolded) {
  const QSize arrow = unfolded ? QSize(kArrowSize, kArrowDepth) : QSize(kArrowDepth, kArrowSize);
  return QRect(QPoint(size.width() - kMargin - arrow.width(), (size.height() - arrow.height()) / 2),
               arrow);
}

void CFoldButton::Flip() {
  unfolded_ = !unfolded_;
  playPress_ = true;
  playPressTimer_.stop();
  update();
}

void CFoldButton::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  QPixmap canvas(size() * ratio);
  canvas.setDevicePixelRatio(ratio);
  {
    QPainter painter(&canvas);
    const SystemColours colours = ColoursOf(palette());
    painter.fillRect(rect(), colours.buttonFace);
    painter.setFont(font());
    painter.setPen(isEnabled() ? colours.windowFrame : colours.buttonShadow);
    painter.drawText(rect().adjusted(kMargin, 0, -(kArrowSize + 2 * kMargin), 0), kTextFlags,
                     text());
    DrawArrow(painter, ArrowRect(size(), unfolded_));
    // The face has no frame; a keyboard user still sees where the focus is.
    if (hasFocus()) DrawDottedRect(painter, rect(), colours.buttonText);
  }
  QPainter(this).drawPixmap(0, 0, canvas);
  // The pushed-in arrow shows until the timer's redraw; one flash per click.
  if (playPress_ && !playPressTimer_.isActive()) playPressTimer_.start();
}

void CFoldButton::DrawArrow(QPainter& painter, const QRect& box) const {
  const SystemColours colours = ColoursOf(palette());
  // The triangle as rows (pointing down) or columns (pointing right) of shrinking length:
  // 11, 9, 7, 5, 3, 1 pixels, the long edge at the top or left.
  constexpr int kSteps = kArrowDepth;
  const bool down = unfolded_;
  auto line = [&](int step, int from, int to, const QColor& colour) {
    // Pixels `from`..`to` (0-based along the long edge) of the step's line.
    if (to < from) return;
    const QRect r = down ? QRect(box.left() + from, box.top() + step, to - from + 1, 1)
                         : QRect(box.left() + step, box.top() + from, 1, to - from + 1);
    painter.fillRect(r, colour);
  };

  if (!isEnabled()) {
    for (int step = 0; step < kSteps; ++step) {
      line(step, step, kArrowSize - 1 - step, colours.buttonShadow);
    }
    return;
  }
  const bool pushedIn = playPress_;
  const QColor face = isDown() ? TintLimitingChannels(colours.buttonFace, -1) : colours.buttonFace;
  const QColor lighter = TintLimitingChannels(face, 1);
  const QColor darker = TintLimitingChannels(face, -1);
  // Raised: light on the long edge and the upper (left) slope, dark on the lower (right) slope
  // with the frame colour outside it. Pushed in: the other way round.
  const QColor litEdge = pushedIn ? colours.windowFrame : lighter;
  const QColor litSlope = pushedIn ? colours.buttonShadow : lighter;
  const QColor shadedSlope = pushedIn ? lighter : colours.buttonShadow;
  const QColor outline = pushedIn ? lighter : colours.windowFrame;
  for (int step = 0; step < kSteps; ++step) {
    const int first = step;
    const int last = kArrowSize - 1 - step;
    // The body two tints below the face: it shows on any face, the bright green one too.
    line(step, first, last, TintLimitingChannels(face, pushedIn ? -3 : -2));
    line(step, first, first, litSlope);
    line(step, last, last, step == kSteps - 1 ? outline : shadedSlope);
    if (last - 1 > first) line(step, last - 1, last - 1, step == 0 ? face : darker);
  }
  line(0, 0, kArrowSize - 1, litEdge);
  // The frame colour along the lower slope's outside.
  for (int step = 1; step < kSteps; ++step) {
    const int last = kArrowSize - step;
    line(step, last, last, outline);
  }
}

}  // namespace lan::blockmule
