#pragma once
// The "More..." button: a flat face, the text at the left, a raised arrow at the right pointing
// right while folded and down while unfolded. A click flips it and shows the arrow pushed in for
// 50 ms.

#include <QPushButton>
#include <QRect>
#include <QTimer>

namespace lan::blockmule {

class CFoldButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CFoldButton(QWidget* parent = nullptr);

  // Widens the control by 12 pixels for the arrow.
  void Bind();
  bool unfolded() const;
  // Sets the arrow's direction without the pushed-in flash (and without a click).
  void setUnfolded(bool unfolded);

  // The arrow's size and how long a click shows it pushed in.
  static constexpr int kArrowSize = 11;
  static constexpr int kArrowDepth = (kArrowSize + 1) / 2;
  static constexpr int kPlayPressMs = 50;
  // Where the arrow sits in a control of `size`: just inside the right end, centred vertically;
  // kArrowSize high and kArrowDepth wide pointing right, the other way round pointing down.
  static QRect ArrowRect(QSize size, bool unfolded);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Flip();
  void DrawArrow(QPainter& painter, const QRect& box) const;

  bool unfolded_ = false;
  bool playPress_ = false;  // the next drawings show the arrow pushed in, until the timer ends it
  QTimer playPressTimer_;
};

}  // namespace lan::blockmule
