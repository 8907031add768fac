#pragma once
// One band of the main window's bar area: a toolbar that can be given the width it had when the
// layout was saved, so that a band the user widened or narrowed comes back so.

#include <QToolBar>

namespace lan::lanorama {

class RebarBand : public QToolBar {
  Q_OBJECT
 public:
  RebarBand(const QString& title, QWidget* parent);

  // The width the band asks for in its row; 0 for the width of its contents.
  void SetSavedWidth(int width);
  int savedWidth() const { return savedWidth_; }

  QSize sizeHint() const override;

 private:
  int savedWidth_ = 0;
};

}  // namespace lan::lanorama
