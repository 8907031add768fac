#pragma once
// A path box of the copier's window (source or destination): a drop-down combo box with an edit
// field, the recently used paths as its list, at most 500 typed characters, and files dropped
// on it: the first dropped file becomes its text.

#include <QComboBox>
#include <QString>

#include "blockmule/engine/PathHistory.h"

namespace lan::blockmule {

class CPathComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int kMaxTyped = 500;
  enum class Kind { Source = 1, Destination = 2 };

  explicit CPathComboBox(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  // The list from a history, newest on top; the typed text stays.
  void ShowHistory(const PathHistory& history);

  // The path a drop gives: the first file (a local path for a file URL, an smb:// URL as it
  // is, else the first line of plain text); empty when there is none.
  static QString DroppedPath(const QMimeData& data);

 Q_SIGNALS:
  // A drop put `path` into the box.
  void pathDropped(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Kind kind_;
};

}  // namespace lan::blockmule
