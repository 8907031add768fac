#pragma once
// A progress bar drawn as a shaded tube in tints of the selection colour; nothing is drawn while
// it is empty.

#include <QProgressBar>

namespace lan::blockmule {

class CBarProgress : public QProgressBar {
  Q_OBJECT
 public:
  explicit CBarProgress(QWidget* parent = nullptr);
};

}  // namespace lan::blockmule
