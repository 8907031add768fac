#pragma once
// A progress bar drawn as a shaded tube in tints of the selection colour on the button face;
// nothing but the face while it is empty.

#include <QProgressBar>

namespace lan::blockmule {

class CBarProgress : public QProgressBar {
  Q_OBJECT
 public:
  explicit CBarProgress(QWidget* parent = nullptr);

  // How many pixels of `width` the filled part covers for `position` between `lower` and
  // `upper`: 0 at (or below) the lower bound and for an empty range, all of them at (or above)
  // the upper bound. Exact for any int range.
  static int FilledWidth(int position, int lower, int upper, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lan::blockmule
