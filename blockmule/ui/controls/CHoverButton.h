#pragma once
// A push button whose text turns blue while the mouse is over it (black at rest), drawn by hand
// on the palette's button face.

#include <QColor>
#include <QPushButton>

namespace lan::blockmule {

class CHoverButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CHoverButton(QWidget* parent = nullptr);

  // The colour the text is drawn in now: blue under the mouse, black otherwise.
  QColor textColour() const;
  // True while the mouse is over the button (and no press holds it elsewhere).
  bool hot() const;
};

}  // namespace lan::blockmule
