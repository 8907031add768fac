#pragma once
// A hyperlink label: underlined text in the link colour (the visited colour once opened), a hand
// cursor, and a click opens the target with the desktop's default handler.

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

  // Fit-to-text, the "Mail me" tooltip, the target taken from the text (or the text from it).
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

 private:
  QString target_;
  QColor linkColour_{0, 0, 238};
  QColor visitedColour_{85, 26, 139};
  bool visited_ = false;
  bool underline_ = true;
  bool fitToText_ = true;
  Opener opener_;
};

}  // namespace lan::blockmule
