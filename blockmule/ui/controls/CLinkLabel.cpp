#include "blockmule/ui/controls/CLinkLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include "blockmule/ui/controls/AccessibleLinkLabel.h"
#include "blockmule/ui/controls/HyperlinkErrors.h"
#include "ui/MessageBox.h"

namespace lan::blockmule {

namespace {
// Shown as it is: an address may hold "&" (a query string) that is no mnemonic.
constexpr int kTextFlags = 0;
}  // namespace

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&AccessibleLinkLabel::Create);
    return true;
  }();
  (void)factoryInstalled;
  // Addresses and names are shown as they are, never as markup.
  setTextFormat(Qt::PlainText);
  setCursor(Qt::ArrowCursor);
}

void CLinkLabel::Bind() {
  if (target_.isEmpty()) target_ = text();
  if (text().isEmpty()) setText(target_);
  if (fitToText_) FitToText();
  setToolTip(QStringLiteral("Mail me"));
  if (accessibleName().isEmpty()) setAccessibleName(text());
  update();
}

void CLinkLabel::FitToText() {
  const QFontMetrics metrics(LinkFont());
  const QSize extent = metrics.size(kTextFlags, text());
  const QRect old = geometry();
  QRect fitted(old.topLeft(), extent);
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (align & Qt::AlignHCenter) {
    fitted.moveLeft(old.left() + (old.width() - extent.width()) / 2);
  } else if (align & Qt::AlignRight) {
    fitted.moveLeft(old.left() + old.width() - extent.width());
  }
  if (align & Qt::AlignVCenter) fitted.moveTop(old.top() + (old.height() - extent.height()) / 2);
  setGeometry(fitted);
}

void CLinkLabel::SetTarget(const QString& target) {
  target_ = target;
  update();
}

QString CLinkLabel::target() const { return target_; }

void CLinkLabel::SetLinkColour(QColor colour) {
  linkColour_ = colour;
  update();
}

void CLinkLabel::SetVisitedColour(QColor colour) {
  visitedColour_ = colour;
  update();
}

void CLinkLabel::SetVisited(bool visited) {
  visited_ = visited;
  update();
}

bool CLinkLabel::visited() const { return visited_; }

void CLinkLabel::SetUnderline(bool underline) {
  underline_ = underline;
  update();
}

void CLinkLabel::SetFitToText(bool fit) {
  fitToText_ = fit;
  update();
}

void CLinkLabel::SetLinkCursor(const QCursor& cursor) {
  setCursor(cursor);
  update();
}

void CLinkLabel::SetOpener(Opener opener) { opener_ = std::move(opener); }

QColor CLinkLabel::textColour() const { return visited_ ? visitedColour_ : linkColour_; }

QFont CLinkLabel::LinkFont() const {
  QFont f = font();
  f.setUnderline(underline_);
  return f;
}

void CLinkLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(LinkFont());
  painter.setPen(textColour());
  painter.drawText(contentsRect(), int(alignment()) | kTextFlags, text());
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) Open();
}

void CLinkLabel::Open() {
  const QString target = target_;
  QPointer<CLinkLabel> self(this);
  const QString error = opener_ ? opener_(target) : OpenWithDesktop(target);
  if (self == nullptr) return;  // the window closed while the opener was answering
  if (error.isEmpty()) {
    SetVisited(true);
    return;
  }
  QApplication::beep();
  ui::ShowMessageBox(this, QStringLiteral("Unable to open hyperlink:\n\n") + error, {},
                     ui::Buttons::Ok, QMessageBox::Warning);
}

}  // namespace lan::blockmule
