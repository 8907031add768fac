#include "lanorama/ui/CPanWnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <cstdlib>

// The artwork lives in a resource of this library, which must be brought in by name.
static void InitPanArtwork() { Q_INIT_RESOURCE(icons); }

namespace lan::lanorama {

QPointer<CPanWnd> CPanWnd::active_;

namespace {

constexpr int kCursorSize = 32;
constexpr int kNeutralZone = 5;  // closer than this on both axes: the neutral cursor
constexpr int kSpeedDivisor = 8;

QPixmap Render(const QString& name, QSize size) {
  InitPanArtwork();
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QSvgRenderer(QStringLiteral(":/lanorama/") + name + QStringLiteral(".svg")).render(&painter);
  return pixmap;
}

// Scrolling is possible where the list shows (or would show) an enabled scroll bar.
bool CanScroll(const QAbstractScrollArea& list, Qt::Orientation orientation) {
  const QScrollBar* bar =
      orientation == Qt::Vertical ? list.verticalScrollBar() : list.horizontalScrollBar();
  const Qt::ScrollBarPolicy policy = orientation == Qt::Vertical ? list.verticalScrollBarPolicy()
                                                                 : list.horizontalScrollBarPolicy();
  return bar != nullptr && policy != Qt::ScrollBarAlwaysOff && bar->isEnabled() &&
         bar->maximum() > bar->minimum();
}

}  // namespace

bool CPanWnd::StartsPanning(const QMouseEvent& event) {
  return event.button() == Qt::MiddleButton && event.buttons() == Qt::MiddleButton &&
         (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0;
}

PanMove CPanWnd::MoveFor(QPoint offset) {
  const int dx = offset.x();
  const int dy = offset.y();
  PanMove move;
  // Equal distances count as vertical.
  if (std::abs(dx) > std::abs(dy)) {
    move.direction = dx <= 0 ? PanDirection::Left : PanDirection::Right;
    move.steps = std::abs(dx) / kSpeedDivisor;
  } else {
    move.direction = dy <= 0 ? PanDirection::Up : PanDirection::Down;
    move.steps = std::abs(dy) / kSpeedDivisor;
  }
  // Near the anchor the neutral cursor; a little farther the arrow, still without scrolling.
  if (move.steps == 0 && std::abs(dx) < kNeutralZone && std::abs(dy) < kNeutralZone) {
    move.direction = PanDirection::Neutral;
  }
  return move;
}

QCursor CPanWnd::CursorFor(PanDirection direction) {
  const char* const names[] = {"pan-neutral", "pan-up", "pan-down", "pan-left", "pan-right"};
  // The hot spot is the top-left corner: the picture then lies over the marker.
  return QCursor(Render(QString::fromUtf8(names[static_cast<size_t>(direction)]),
                        QSize(kCursorSize, kCursorSize)),
                 0, 0);
}

CPanWnd* CPanWnd::Start(QAbstractItemView& list) {
  // Where the platform will not let the marker hold the mouse, the next middle click comes
  // here instead; it ends the marker all the same.
  if (active_ != nullptr && !active_->ended_) {
    active_->End();
    return nullptr;
  }
  const bool vertical = CanScroll(list, Qt::Vertical);
  const bool horizontal = CanScroll(list, Qt::Horizontal);
  if (!vertical && !horizontal) return nullptr;

  auto* marker = new CPanWnd(list);
  active_ = marker;
  marker->vertical_ = vertical;
  marker->horizontal_ = horizontal;
  marker->markerOffset_ = !vertical ? MARKER_HORIZONTAL : !horizontal ? MARKER_VERTICAL : MARKER_BOTH;

  QCursor::setPos(QCursor::pos() - QPoint(kPointerShift, kPointerShift));
  // Where the pointer really is (a platform may not let a program move it).
  marker->anchor_ = list.mapFromGlobal(QCursor::pos());
  marker->setGeometry(QRect(list.mapToGlobal(marker->anchor_), QSize(kWindowSize, kWindowSize)));
  // The marker never takes the focus from the list's window: a window manager that hands it
  // back would otherwise read as the focus going elsewhere. Escape reaches it through the
  // program's event filter all the same.
  marker->setAttribute(Qt::WA_ShowWithoutActivating);
  marker->show();
  marker->raise();
  marker->grabMouse();
  // A window manager may give the marker neither the mouse nor the focus: the press that ends
  // it can reach any window, and only the program's state tells of a switch elsewhere.
  qApp->installEventFilter(marker);
  connect(qApp, &QGuiApplication::applicationStateChanged, marker, [marker](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) marker->End();
  });
  connect(qApp, &QGuiApplication::focusWindowChanged, marker, &CPanWnd::FocusWindowChanged);
  marker->timer_.start();
  return marker;
}

CPanWnd::CPanWnd(QAbstractItemView& list)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint),
      list_(&list),
      marker_(Render(QStringLiteral("pan-marker"), QSize(3 * kPictureSize, kPictureSize))) {
  setObjectName(QStringLiteral("CPanWnd"));
  setAccessibleName(QStringLiteral("Scrolling marker"));
  setFocusPolicy(Qt::StrongFocus);
  resize(1, 1);
  // A round window: the ellipse inside (2, 2)-(29, 29).
  setMask(QRegion(QRect(2, 2, 27, 27), QRegion::Ellipse));
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &CPanWnd::Tick);
  connect(&list, &QObject::destroyed, this, &CPanWnd::End);
}

void CPanWnd::Tick() {
  if (ended_) return;
  if (list_ == nullptr) {
    End();
    return;
  }
  const PanMove move = MoveFor(list_->mapFromGlobal(QCursor::pos()) - anchor_);
  ShowCursor(move.direction);
  if (move.steps > 0) ScrollBy(move.direction, move.steps);
}

void CPanWnd::ShowCursor(PanDirection direction) {
  if (!cursorShown_) {
    QGuiApplication::setOverrideCursor(CursorFor(direction));
  } else if (*cursorShown_ != direction) {
    QGuiApplication::changeOverrideCursor(CursorFor(direction));
  }
  cursorShown_ = direction;
}

void CPanWnd::ScrollBy(PanDirection direction, int steps) {
  const bool vertical = direction == PanDirection::Up || direction == PanDirection::Down;
  if (vertical ? !vertical_ : !horizontal_) return;
  QScrollBar* bar = vertical ? list_->verticalScrollBar() : list_->horizontalScrollBar();
  const int delta = direction == PanDirection::Up || direction == PanDirection::Left ? -steps : steps;
  const int old = bar->value();
  const int moved = std::clamp(old + delta, bar->minimum(), bar->maximum()) - old;
  if (moved == 0) return;
  // A step is 17 pixels: where the list counts rows, one row.
  const QAbstractItemView::ScrollMode mode =
      vertical ? list_->verticalScrollMode() : list_->horizontalScrollMode();
  bar->setValue(old + (mode == QAbstractItemView::ScrollPerItem ? moved : moved * kStepPixels));
}

void CPanWnd::End() {
  if (ended_) return;
  ended_ = true;
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  timer_.stop();
  releaseMouse();
  if (cursorShown_) QGuiApplication::restoreOverrideCursor();
  hide();
  QCursor::setPos(QCursor::pos() + QPoint(kPointerShift, kPointerShift));
  deleteLater();
}

void CPanWnd::paintEvent(QPaintEvent*) {
  if (width() <= kPictureSize - 1 || height() <= kPictureSize - 1) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xf4, 0xf6, 0xfa));
  const QPoint at(std::max(1, (width() - kPictureSize) / 2), std::max(1, (height() - kPictureSize) / 2));
  painter.drawPixmap(at, marker_, QRect(markerOffset_, 0, kPictureSize, kPictureSize));
}

void CPanWnd::mousePressEvent(QMouseEvent* event) {
  // The marker holds the mouse: the middle button ends it, the others do nothing.
  event->accept();
  if (event->button() == Qt::MiddleButton) End();
}

bool CPanWnd::eventFilter(QObject* watched, QEvent* event) {
  if (ended_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) break;
      End();
      return true;  // a press that ends the marker starts no other
    case QEvent::ShortcutOverride:
      // Escape ends the marker and nothing else (no command bound to it runs).
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
      event->accept();
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
      End();
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CPanWnd::FocusWindowChanged(QWindow* window) {
  // The marker's own window and the list's may hold the focus; any other, or none, ends it.
  if (window == nullptr || (window != windowHandle() && (list_ == nullptr || window != list_->window()->windowHandle()))) {
    End();
  }
}


}  // namespace lan::lanorama
