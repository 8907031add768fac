#pragma once
// A hyperlink label: its text in the link colour (the visited colour once opened), underlined,
// and a click opens the target with the desktop's default handler. To a screen reader it is a
// link named by its text.

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QString>
#include <functional>

namespace lan::blockmule {

class CLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit CLinkLabel(QWidget* parent = nullptr);

  // Fit-to-text, the "Mail me" tooltip, an empty target taken from the text (or the text from
  // the target).
  void Bind();
  void SetTarget(const QString& target);
  QString target() const;
  void SetLinkColour(QColor colour);
  void SetVisitedColour(QColor colour);
  void SetVisited(bool visited);
  bool visited() const;
  void SetUnderline(bool underline);
  void SetFitToText(bool fit);
  void SetLinkCursor(const QCursor& cursor);

  // How a click opens the target; tests put their own in.
  // Returns an empty string on success, else the error text.
  using Opener = std::function<QString(const QString& target)>;
  void SetOpener(Opener opener);

  // What a click does: opens the target; visited on success, else a beep and a message box.
  void Open();

  // The colour the text is drawn in now.
  QColor textColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont LinkFont() const;
  void FitToText();

  QString target_;
  QColor linkColour_{0, 0, 238};
  QColor visitedColour_{85, 26, 139};
  bool visited_ = false;
  bool underline_ = true;
  bool fitToText_ = true;
  bool pressed_ = false;
  Opener opener_;
};

}  // namespace lan::blockmule
