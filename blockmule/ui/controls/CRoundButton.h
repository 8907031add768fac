#pragma once
// A round push button: a circle of the control's smaller side at its top left, drawn as two
// shaded rings, clicks outside the circle ignored. Its text lights up under the mouse as a
// CHoverButton's does (over the circle only).

#include <QPoint>

#include "blockmule/ui/controls/CHoverButton.h"

namespace lan::blockmule {

class CRoundButton : public CHoverButton {
  Q_OBJECT
 public:
  explicit CRoundButton(QWidget* parent = nullptr);

  // Called after the geometry is set: cuts the control to its circle (and again on resizes).
  void Bind();
  QPoint centre() const;
  int radius() const;

  bool hitButton(const QPoint& pos) const override;

 protected:
  bool IsOverButton(const QPoint& pos) const override;
  QRect TextArea() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CutToCircle();
  bool bound_ = false;
};

}  // namespace lan::blockmule
