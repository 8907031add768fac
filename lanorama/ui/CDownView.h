#pragma once
// The download list: four columns and, since nothing ever puts a download into it, the hint
// "Nothing to Copy" below them.

#include <QStandardItemModel>
#include <QTableView>

namespace lan::lanorama {

class CDownView : public QTableView {
  Q_OBJECT
 public:
  explicit CDownView(bool gridLines, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStandardItemModel model_;
};

}  // namespace lan::lanorama
