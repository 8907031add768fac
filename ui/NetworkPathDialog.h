#pragma once
// Browses the network for a path: its computers (as discovery finds them, or typed by name or
// address), each computer's shares, and their folders (and files, where a file is wanted). Every
// listing runs off the window's thread, so a computer that does not answer leaves the dialog
// usable; closing it stops what is still listing. The answer is a network path,
// "\\host\share\folder".

#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "common/net/NetworkBrowser.h"

class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace lan::ui {

class NetworkPathDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Pick { Folder, File, Files };
  // Roles of the tree's items.
  enum Role { PathRole = Qt::UserRole + 1, KindRole, LoadedRole };
  enum Kind { Host, Share, Folder, File, Note };

  NetworkPathDialog(NetworkBrowser& network, Pick pick, QWidget* parent = nullptr);
  ~NetworkPathDialog() override;

  // The chosen paths (one unless Files); empty before OK.
  QStringList SelectedPaths() const;

  // Adds a computer by name or address, as typed, and opens it.
  void AddHost(const QString& typed);

  QTreeView* tree() const { return tree_; }
  QLineEdit* hostField() const { return hostField_; }
  QPushButton* okButton() const { return ok_; }
  QStandardItemModel* model() const { return model_; }

 private:
  void Load(QStandardItem* item);
  void ListHosts();
  void Run(std::function<void()> work);  // on a thread of its own, joined at the end
  void ShowChildren(QStandardItem* parent, std::vector<std::unique_ptr<QStandardItem>> children,
                    const QString& emptyNote);
  QStandardItem* HostItem(const QString& name, const QString& address);
  void UpdateOk();
  bool Wanted(const QStandardItem* item) const;
  static std::unique_ptr<QStandardItem> NoteItem(const QString& text);

  NetworkBrowser& network_;
  Pick pick_;
  QTreeView* tree_;
  QStandardItemModel* model_;
  QLineEdit* hostField_;
  QPushButton* ok_;
  // Declared before what the listings hold, so that it outlives them: they read it.
  std::atomic<bool> stop_{false};
  // Each computer's listing, by its item's path; what lists its folders.
  std::map<QString, std::shared_ptr<ShareListing>> listings_;
  std::vector<std::thread> workers_;
};

}  // namespace lan::ui
