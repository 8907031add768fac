#pragma once
// A push button whose text turns blue while the mouse is over it (black at rest), drawn by hand
// in the palette's colours: the raised push-button frame, the default-button look while focused.

#include <QColor>
#include <QPushButton>

namespace lan::blockmule {

class CHoverButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CHoverButton(QWidget* parent = nullptr);

  // The colour the text is drawn in now: blue under the mouse, else the palette's button text
  // (black in a light scheme).
  QColor textColour() const;
  // True while the mouse is over the button.
  bool hot() const;

 protected:
  // Whether a point of the control counts as over the button (the round button: its circle).
  virtual bool IsOverButton(const QPoint& pos) const;
  // The part of the control that shows the text; only it is redrawn when the colour changes.
  virtual QRect TextArea() const;
  // Sets the hot state from the mouse at `pos`, redrawing the text when it changes.
  void TrackHover(const QPoint& pos);
  void SetHot(bool hot);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool hot_ = false;
  bool held_ = false;  // the left button went down on the button and is still down
};

}  // namespace lan::blockmule
