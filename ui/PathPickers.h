#pragma once
// The copiers' folder and file pickers: the toolkit's file dialog for local paths, with a
// "Network..." button that browses the network's computers, shares and folders
// (NetworkPathDialog) and answers with a network path instead.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/net/NetworkBrowser.h"

class QWidget;

namespace lan::ui {

// Where the pickers browse the network: by default the real one (discovery, the stored
// credentials, then guest), made at the first use. Tests put their own in.
void SetPickerNetwork(std::function<std::shared_ptr<NetworkBrowser>()> make);

// An existing folder; empty for Cancel.
QString PickFolder(QWidget* parent, const QString& title, const QString& start);
// One existing file; empty for Cancel.
QString PickOpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter = {});
// Existing files, in the order given; empty for Cancel.
QStringList PickOpenFiles(QWidget* parent, const QString& title, const QString& start);
// A file to write, proposed by `proposed`; on the network, a folder and that name.
QString PickSaveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter = {});

}  // namespace lan::ui
