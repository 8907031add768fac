#include "ui/NetworkPathDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/net/HostAddresses.h"
#include "common/text/Text.h"

namespace lan::ui {

namespace {

QString ReasonText(int error) {
  switch (error) {
    case ETIMEDOUT: return QObject::tr("no answer");
    case EACCES: case EPERM: return QObject::tr("access denied");
    case ECONNREFUSED: return QObject::tr("refused the connection");
    case EHOSTUNREACH: case ENETUNREACH: case EHOSTDOWN: return QObject::tr("cannot be reached");
    case ENOENT: return QObject::tr("not found");
    case ECANCELED: return QObject::tr("stopped");
    case 0: return QObject::tr("nothing could be listed");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

// Names from the network are shown with controls and invisible format characters made visible;
// the path keeps them as they are.
QString Shown(const std::string& name) { return QString::fromStdString(OneLineText(name)); }

bool NameBefore(const std::unique_ptr<QStandardItem>& a, const std::unique_ptr<QStandardItem>& b) {
  const int ka = a->data(NetworkPathDialog::KindRole).toInt();
  const int kb = b->data(NetworkPathDialog::KindRole).toInt();
  if (ka != kb) return ka < kb;  // folders before files
  return QString::localeAwareCompare(a->text(), b->text()) < 0;
}

}  // namespace

NetworkPathDialog::NetworkPathDialog(NetworkBrowser& network, Pick pick, QWidget* parent)
    : QDialog(parent), network_(network), pick_(pick) {
  setWindowTitle(pick == Pick::Folder ? tr("Network: choose a folder") : tr("Network: choose a file"));
  resize(520, 420);
  auto* layout = new QVBoxLayout(this);

  auto* hostRow = new QHBoxLayout;
  auto* hostLabel = new QLabel(tr("&Computer:"), this);
  hostField_ = new QLineEdit(this);
  hostField_->setPlaceholderText(tr("a name or address not listed below"));
  hostField_->setAccessibleName(tr("Computer"));
  hostLabel->setBuddy(hostField_);
  auto* add = new QPushButton(tr("&Add"), this);
  add->setAutoDefault(false);
  hostRow->addWidget(hostLabel);
  hostRow->addWidget(hostField_, 1);
  hostRow->addWidget(add);
  layout->addLayout(hostRow);

  model_ = new QStandardItemModel(this);
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(pick == Pick::Files ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  tree_->setAccessibleName(tr("Computers, shares and folders"));
  layout->addWidget(tree_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setEnabled(false);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto addTyped = [this] {
    if (!hostField_->text().trimmed().isEmpty()) AddHost(hostField_->text().trimmed());
  };
  connect(add, &QPushButton::clicked, this, addTyped);
  connect(hostField_, &QLineEdit::returnPressed, this, addTyped);
  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    Load(model_->itemFromIndex(index));
  });
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &NetworkPathDialog::UpdateOk);
  // A double click or Enter opens a computer, share or folder and chooses a file. Enter on what
  // is wanted also reaches OK, the default button.
  tree_->setExpandsOnDoubleClick(false);
  connect(tree_, &QTreeView::activated, this, [this](const QModelIndex& index) {
    const QStandardItem* item = model_->itemFromIndex(index);
    if (item != nullptr && item->data(KindRole).toInt() == File && Wanted(item)) {
      accept();
    } else {
      tree_->setExpanded(index, !tree_->isExpanded(index));
    }
  });
  tree_->setFocus();
  ListHosts();
}

NetworkPathDialog::~NetworkPathDialog() {
  stop_ = true;
  for (std::thread& worker : workers_) worker.join();
  listings_.clear();
}

std::unique_ptr<QStandardItem> NetworkPathDialog::NoteItem(const QString& text) {
  auto item = std::make_unique<QStandardItem>(text);
  item->setData(Note, KindRole);
  item->setData(true, LoadedRole);
  item->setSelectable(false);
  QFont italic = item->font();
  italic.setItalic(true);
  item->setFont(italic);
  return item;
}

void NetworkPathDialog::Run(std::function<void()> work) {
  try {
    workers_.emplace_back(std::move(work));
  } catch (const std::system_error&) {
    // No thread to be had: this listing is not made, the dialog stays.
  }
}

QStandardItem* NetworkPathDialog::HostItem(const QString& name, const QString& address) {
  const QString path = QStringLiteral("\\\\") + name;
  for (int row = 0; row < model_->rowCount(); ++row) {
    QStandardItem* item = model_->item(row);
    if (item->data(KindRole).toInt() == Host && item->data(PathRole).toString().compare(path, Qt::CaseInsensitive) == 0) {
      return item;
    }
  }
  auto* item = new QStandardItem(Shown(name.toStdString()));
  item->setData(path, PathRole);
  item->setData(Host, KindRole);
  item->setData(address, Qt::UserRole);
  item->setData(false, LoadedRole);
  item->appendRow(NoteItem(tr("Listing…")).release());  // gives it the arrow that opens it
  if (model_->rowCount() == 1 && model_->item(0)->data(KindRole).toInt() == Note) model_->removeRow(0);
  model_->appendRow(item);
  return item;
}

void NetworkPathDialog::AddHost(const QString& typed) {
  // "\\host\share", "//host/..." and "smb://host/..." name the host too.
  QString name = typed.trimmed();
  if (name.startsWith(QStringLiteral("smb://"), Qt::CaseInsensitive)) name = name.mid(6);
  while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  name = name.section(QRegularExpression(QStringLiteral("[\\\\/]")), 0, 0);
  if (name.isEmpty()) return;
  QStandardItem* item = HostItem(name, QString());
  tree_->setCurrentIndex(item->index());
  tree_->expand(item->index());
  hostField_->clear();
}

void NetworkPathDialog::ListHosts() {
  model_->appendRow(NoteItem(tr("Looking for computers…")).release());
  Run([this] {
    auto hosts = std::make_shared<std::vector<HostInfo>>();
    const bool listed = network_.EnumerateHosts(*hosts, stop_);
    QMetaObject::invokeMethod(this, [this, hosts, listed] {
      // The note goes once the answer is in, whatever was typed meanwhile.
      for (int row = model_->rowCount() - 1; row >= 0; --row) {
        if (model_->item(row)->data(KindRole).toInt() == Note) model_->removeRow(row);
      }
      for (const HostInfo& host : *hosts) {
        HostItem(QString::fromStdString(host.name), QString::fromStdString(host.address));
      }
      if (model_->rowCount() == 0) {
        model_->appendRow(NoteItem(listed ? tr("No computers found: type a name or address above")
                                          : tr("The network could not be listed: type a name or address above"))
                              .release());
      }
    }, Qt::QueuedConnection);
  });
}

void NetworkPathDialog::Load(QStandardItem* item) {
  if (item == nullptr || item->data(LoadedRole).toBool()) return;
  item->setData(true, LoadedRole);
  const int kind = item->data(KindRole).toInt();
  const QString path = item->data(PathRole).toString();
  // Results find their item again by its path: the tree may have changed meanwhile.
  auto deliver = [this, path](std::vector<std::unique_ptr<QStandardItem>> children, QString empty,
                              std::shared_ptr<ShareListing> listing) {
    auto shared = std::make_shared<std::vector<std::unique_ptr<QStandardItem>>>(std::move(children));
    QMetaObject::invokeMethod(this, [this, path, shared, empty, listing] {
      if (listing) listings_[path.toLower()] = listing;
      std::function<QStandardItem*(QStandardItem*)> find = [&](QStandardItem* parent) -> QStandardItem* {
        for (int row = 0; row < parent->rowCount(); ++row) {
          QStandardItem* child = parent->child(row);
          if (child->data(PathRole).toString() == path) return child;
          const QString childPath = child->data(PathRole).toString();
          if (!childPath.isEmpty() && path.startsWith(childPath + QLatin1Char('\\'), Qt::CaseInsensitive)) {
            if (QStandardItem* found = find(child)) return found;
          }
        }
        return nullptr;
      };
      if (QStandardItem* target = find(model_->invisibleRootItem())) ShowChildren(target, std::move(*shared), empty);
    }, Qt::QueuedConnection);
  };

  if (kind == Host) {
    HostInfo host{item->data(PathRole).toString().mid(2).toStdString(), item->data(Qt::UserRole).toString().toStdString()};
    Run([this, host, deliver] {
      int error = 0;
      std::optional<ShareListing> listing = network_.ListSharesOrError(host, stop_, error);
      std::vector<std::unique_ptr<QStandardItem>> children;
      if (!listing) {
        // The library says "refused" of a name nobody knows: say what it is.
        const bool unknown = host.address.empty() && error != ECANCELED && AddressesOf(host.name).empty();
        deliver({}, tr("Shares cannot be listed: %1").arg(unknown ? tr("unknown name") : ReasonText(error)),
                nullptr);
        return;
      }
      for (const ShareInfo& share : listing->shares) {
        if (!share.disk) continue;
        auto child = std::make_unique<QStandardItem>(Shown(share.name));
        child->setData(QStringLiteral("\\\\%1\\%2").arg(QString::fromStdString(host.name), QString::fromStdString(share.name)), PathRole);
        child->setData(Share, KindRole);
        child->setData(false, LoadedRole);
        child->setToolTip(Shown(share.comment));
        child->appendRow(NoteItem(tr("Listing…")).release());
        children.push_back(std::move(child));
      }
      std::sort(children.begin(), children.end(), NameBefore);
      deliver(std::move(children), tr("No shared folders"), std::make_shared<ShareListing>(std::move(*listing)));
    });
    return;
  }
  // A share or folder: listed through its computer's listing.
  const QString hostPath = QStringLiteral("\\\\") + path.mid(2).section(QLatin1Char('\\'), 0, 0);
  const auto found = listings_.find(hostPath.toLower());
  if (found == listings_.end() || found->second->files == nullptr) {
    ShowChildren(item, {}, tr("Cannot be listed"));
    return;
  }
  std::shared_ptr<ShareListing> listing = found->second;
  const bool withFiles = pick_ != Pick::Folder;
  Run([this, path, listing, withFiles, deliver] {
    std::vector<std::unique_ptr<QStandardItem>> children;
    FsResult<std::unique_ptr<DirectoryListing>> entries = listing->files->List(path.toStdString());
    if (!entries.ok()) {
      deliver({}, tr("Cannot be listed: %1").arg(ReasonText(entries.error)), nullptr);
      return;
    }
    while (!stop_) {
      std::optional<DirEntry> entry = entries.value->Next();
      if (!entry) break;
      if (entry->name == "." || entry->name == "..") continue;
      const bool folder = entry->kind == EntryKind::Directory;
      if (!folder && (!withFiles || entry->kind != EntryKind::File)) continue;
      auto child = std::make_unique<QStandardItem>(Shown(entry->name));
      child->setData(path + QLatin1Char('\\') + QString::fromStdString(entry->name), PathRole);
      child->setData(folder ? Folder : File, KindRole);
      child->setData(!folder, LoadedRole);
      if (folder) {
        child->appendRow(NoteItem(tr("Listing…")).release());
      } else {
        child->setToolTip(QString::fromStdString(HumanSize(static_cast<uint64_t>(std::max<int64_t>(entry->status.size, 0)))));
      }
      children.push_back(std::move(child));
    }
    const int error = entries.value->Error();
    std::sort(children.begin(), children.end(), NameBefore);
    deliver(std::move(children), error != 0 ? tr("Listed in part: %1").arg(ReasonText(error)) : tr("Empty"), nullptr);
  });
}

void NetworkPathDialog::ShowChildren(QStandardItem* parent, std::vector<std::unique_ptr<QStandardItem>> children,
                                     const QString& emptyNote) {
  parent->removeRows(0, parent->rowCount());
  if (children.empty()) parent->appendRow(NoteItem(emptyNote).release());
  for (auto& child : children) parent->appendRow(child.release());
  UpdateOk();
}

bool NetworkPathDialog::Wanted(const QStandardItem* item) const {
  if (item == nullptr) return false;
  const int kind = item->data(KindRole).toInt();
  return pick_ == Pick::Folder ? (kind == Share || kind == Folder) : kind == File;
}

void NetworkPathDialog::UpdateOk() {
  const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
  ok_->setEnabled(!selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [this](const QModelIndex& i) {
    return Wanted(model_->itemFromIndex(i));
  }));
}

QStringList NetworkPathDialog::SelectedPaths() const {
  QStringList paths;
  if (result() != QDialog::Accepted) return paths;
  for (const QModelIndex& index : tree_->selectionModel()->selectedIndexes()) {
    const QStandardItem* item = model_->itemFromIndex(index);
    if (Wanted(item)) paths << item->data(PathRole).toString();
  }
  return paths;
}

}  // namespace lan::ui
