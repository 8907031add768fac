#include "blockmule/ui/CPathComboBox.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "blockmule/ui/AccessiblePathComboBox.h"

namespace lan::blockmule {

CPathComboBox::CPathComboBox(Kind kind, QWidget* parent) : QComboBox(parent), kind_(kind) {
  static const bool readable = (QAccessible::installFactory(&AccessiblePathComboBox::Create), true);
  (void)readable;
  setEditable(true);
  // The history is offered in the list, never put into the field unasked (a folder typed must
  // not turn into a longer remembered file path).
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);  // the history is the copy command's to update
  setMaxCount(static_cast<int>(PathHistory::kMaxEntries));
  setAcceptDrops(true);
  lineEdit()->setMaxLength(kMaxTyped);
  // The box's own edit field would take the drop as text; the box decides what a drop means.
  lineEdit()->setAcceptDrops(false);
}

void CPathComboBox::ShowHistory(const PathHistory& history) {
  const QString typed = currentText();
  clear();
  for (const std::string& entry : history.entries()) addItem(QString::fromStdString(entry));
  setCurrentIndex(-1);
  setEditText(typed);
}

QString CPathComboBox::DroppedPath(const QMimeData& data) {
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      if (url.isLocalFile()) return url.toLocalFile();
      // A network file as the copier spells it: the URL's own text, escapes and all.
      if (url.scheme() == QLatin1String("smb")) return url.toString(QUrl::FullyEncoded);
    }
  }
  if (data.hasText()) {
    return data.text().section(QLatin1Char('\n'), 0, 0).trimmed();
  }
  return {};
}

void CPathComboBox::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPath(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CPathComboBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedPath(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CPathComboBox::dropEvent(QDropEvent* event) {
  const QString path = DroppedPath(*event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  setEditText(path);
  Q_EMIT pathDropped(path);
}

}  // namespace lan::blockmule
