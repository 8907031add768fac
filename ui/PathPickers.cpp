#include "ui/PathPickers.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <mutex>

#include "common/fs/SmbCredentials.h"
#include "common/net/SmbNetwork.h"
#include "common/settings/UserCredentialStore.h"
#include "ui/NetworkPathDialog.h"

namespace lan::ui {

namespace {

std::mutex networkMutex;
std::function<std::shared_ptr<NetworkBrowser>()> makeNetwork;
std::shared_ptr<NetworkBrowser> network;

std::shared_ptr<NetworkBrowser> TheNetwork() {
  std::lock_guard lock(networkMutex);
  if (network) return network;
  if (makeNetwork) {
    network = makeNetwork();
    return network;
  }
  SmbNetworkOptions options;
  std::string error;
  if (std::optional<SmbCredentials> user = LoadUserCredentials(error)) {
    options.credentials = std::make_shared<FixedCredentials>(std::move(*user));
  }
  network = std::make_shared<SmbNetwork>(std::move(options));
  return network;
}

// Runs the file dialog with the network button beside its own; the network's answer, or the
// dialog's own.
QStringList Run(QFileDialog& dialog, NetworkPathDialog::Pick pick, const QString& saveName) {
  // The toolkit's own dialog, which takes a button of ours (a desktop's dialog would not).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList fromNetwork;
  if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* button = box->addButton(QObject::tr("Net&work..."), QDialogButtonBox::ActionRole);
    button->setAccessibleName(QObject::tr("Network"));
    button->setToolTip(QObject::tr("Choose on another computer of the network"));
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &fromNetwork, pick, saveName] {
      const std::shared_ptr<NetworkBrowser> net = TheNetwork();
      NetworkPathDialog browse(*net, pick, &dialog);
      if (browse.exec() != QDialog::Accepted) return;
      fromNetwork = browse.SelectedPaths();
      if (fromNetwork.isEmpty()) return;
      if (!saveName.isEmpty()) fromNetwork = {fromNetwork.front() + QLatin1Char('\\') + saveName};
      // Straight to the end: the file dialog would check its own selection on accept().
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  if (!fromNetwork.isEmpty()) return fromNetwork;
  return dialog.selectedFiles();
}

}  // namespace

void SetPickerNetwork(std::function<std::shared_ptr<NetworkBrowser>()> make) {
  std::lock_guard lock(networkMutex);
  makeNetwork = std::move(make);
  network.reset();
}

QString PickFolder(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Run(dialog, NetworkPathDialog::Pick::Folder, {}).value(0);
}

QString PickOpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
  QFileDialog dialog(parent, title, start, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Run(dialog, NetworkPathDialog::Pick::File, {}).value(0);
}

QStringList PickOpenFiles(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title, start);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  return Run(dialog, NetworkPathDialog::Pick::Files, {});
}

QString PickSaveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter) {
  QFileDialog dialog(parent, title, proposed, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString name = QFileInfo(proposed).fileName();
  return Run(dialog, NetworkPathDialog::Pick::Folder, name.isEmpty() ? QStringLiteral("copy") : name).value(0);
}

}  // namespace lan::ui
