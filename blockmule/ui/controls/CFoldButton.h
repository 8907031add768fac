#pragma once
// The "More..." button: flat face, text at the left, a raised arrow at the right pointing right
// while folded and down while unfolded. A click flips it and shows it pushed in for a moment.

#include <QPushButton>

namespace lan::blockmule {

class CFoldButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CFoldButton(QWidget* parent = nullptr);

  // Widens the control by 12 pixels for the arrow.
  void Bind();
  bool unfolded() const;
  void setUnfolded(bool unfolded);
};

}  // namespace lan::blockmule
