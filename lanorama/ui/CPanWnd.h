#pragma once
// Scrolling the result list by moving the mouse: a middle click in the list puts a small round
// marker under the pointer, and while the pointer is away from it the list scrolls that way,
// faster the farther. The marker lives until the next middle click anywhere in the program,
// Escape, or until the program loses the focus.

#include <QAbstractItemView>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace lan::lanorama {

enum class PanDirection { Neutral, Up, Down, Left, Right };

// What one tick makes of the pointer's distance from the anchor: the direction (and so the
// cursor) and the number of steps to scroll (0: none).
struct PanMove {
  PanDirection direction = PanDirection::Neutral;
  int steps = 0;
  bool operator==(const PanMove&) const = default;
};

class CPanWnd : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 20;
  static constexpr int kWindowSize = 30;
  static constexpr int kPointerShift = 15;  // the pointer moves this far up and left at the start
  static constexpr int kPictureSize = 26;
  static constexpr int kStepPixels = 17;
  // Where the marker's picture lies in the artwork.
  enum MarkerOffset { MARKER_BOTH = 0, MARKER_HORIZONTAL = 26, MARKER_VERTICAL = 52 };

  // A press that starts scrolling: the middle button and no other button, Ctrl or Shift.
  static bool StartsPanning(const QMouseEvent& event);
  // Puts a marker on `list` and starts scrolling; null (and nothing done) when the list can
  // scroll neither way. The marker deletes itself when it ends.
  static CPanWnd* Start(QAbstractItemView& list);
  static PanMove MoveFor(QPoint offset);
  static QCursor CursorFor(PanDirection direction);

  int markerOffset() const { return markerOffset_; }
  QPoint anchor() const { return anchor_; }
  bool canScrollVertically() const { return vertical_; }
  bool canScrollHorizontally() const { return horizontal_; }
  // The direction whose cursor is shown; nothing before the first tick.
  std::optional<PanDirection> cursorShown() const { return cursorShown_; }
  const QTimer& timer() const { return timer_; }

  // One tick of the timer: takes the pointer's place, sets the cursor and scrolls.
  void Tick();
  // Removes the marker, puts the pointer back and deletes this (later).
  void End();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // While the marker is up: a middle press or Escape meant for any window of the program ends it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CPanWnd(QAbstractItemView& list);
  void ScrollBy(PanDirection direction, int steps);
  void ShowCursor(PanDirection direction);
  // Another window (of this program or another) took the focus.
  void FocusWindowChanged(QWindow* window);

  static QPointer<CPanWnd> active_;  // one at a time
  QPointer<QAbstractItemView> list_;
  QPoint anchor_;  // in the list's coordinates
  int markerOffset_ = MARKER_BOTH;
  QTimer timer_;
  bool vertical_ = false;
  bool horizontal_ = false;
  QPixmap marker_;
  std::optional<PanDirection> cursorShown_;
  bool ended_ = false;
};

}  // namespace lan::lanorama
