#pragma once
// A round push button: a circle of the control's smaller side at its top left, with two shaded
// rings, clicks outside the circle ignored.

#include <QPoint>
#include <QPushButton>

namespace lan::blockmule {

class CRoundButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CRoundButton(QWidget* parent = nullptr);

  // Called after the geometry is set: cuts the control to its circle.
  void Bind();
  QPoint centre() const;
  int radius() const;

  bool hitButton(const QPoint& pos) const override;
};

}  // namespace lan::blockmule
