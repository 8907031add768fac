#include "blockmule/ui/controls/CHoverButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "blockmule/ui/controls/ControlPainting.h"

namespace lan::blockmule {

namespace {
const QColor kHotColour(0, 0, 255);
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
}  // namespace

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) {
  setMouseTracking(true);
  // Every pixel is painted here; nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// At rest the button text colour: black in a light scheme, still readable in a dark one.
QColor CHoverButton::textColour() const {
  return hot_ ? kHotColour : palette().color(QPalette::Active, QPalette::ButtonText);
}

bool CHoverButton::hot() const { return hot_; }

bool CHoverButton::IsOverButton(const QPoint& pos) const { return rect().contains(pos); }

QRect CHoverButton::TextArea() const { return rect().adjusted(2, 2, -2, -2); }

void CHoverButton::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  update(TextArea());
}

void CHoverButton::TrackHover(const QPoint& pos) { SetHot(isEnabled() && IsOverButton(pos)); }

void CHoverButton::enterEvent(QEnterEvent* event) {
  TrackHover(event->position().toPoint());
  QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
  SetHot(false);
  QPushButton::leaveEvent(event);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event) {
  // While the left button holds the button the mouse stays ours even outside (Qt grabs it), so
  // moving out turns the text black and moving back in blue again.
  TrackHover(event->position().toPoint());
  QPushButton::mouseMoveEvent(event);
}

void CHoverButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && IsOverButton(event->position().toPoint())) held_ = true;
  QPushButton::mousePressEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) held_ = false;
  QPushButton::mouseReleaseEvent(event);
  TrackHover(event->position().toPoint());
}

void CHoverButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    hot_ = false;
    held_ = false;
    update();
  }
  QPushButton::changeEvent(event);
}

void CHoverButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SystemColours colours = ColoursOf(palette());
  const QRect all = rect();
  painter.fillRect(all, colours.buttonFace);
  const bool pressed = isDown();
  DrawPushFrame(painter, all, pressed, colours);
  if (hasFocus()) {
    // The default-button look: a black edge with a white line inside it.
    DrawOutline(painter, all, colours.buttonText);
    if (!pressed) DrawOutline(painter, all.adjusted(1, 1, -1, -1), colours.buttonHighlight);
  }
  painter.setFont(font());
  const QRect textRect = pressed ? all.translated(1, 1) : all;
  if (isEnabled()) {
    painter.setPen(textColour());
    painter.drawText(textRect, kTextFlags, text());
  } else {
    DrawEmbossedText(painter, textRect, kTextFlags, text(), colours);
  }
  if (hasFocus()) DrawDottedRect(painter, all.adjusted(4, 4, -4, -4), colours.buttonText);
}

}  // namespace lan::blockmule
