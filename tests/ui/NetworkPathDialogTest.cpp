// Browsing the network for a path: computers, shares and folders listed off the window's thread,
// by keyboard alone; the pickers' Network button hands the network's answer back.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "common/net/FolderNetwork.h"
#include "tests/support/HangingNetwork.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Screenshot.h"
#include "ui/NetworkPathDialog.h"
#include "ui/PathPickers.h"

using lan::FolderNetwork;
using lan::test::HangingNetwork;
using lan::test::TempDir;
using lan::test::WriteLocalFile;
using lan::ui::NetworkPathDialog;

namespace {

// A network of two computers: FILMBOX with a share of a folder, a file and a name holding an
// escape character; MUSICBOX with an empty share.
struct Network {
  TempDir root;
  Network() {
    WriteLocalFile(root / "FILMBOX/films/Kino/Solaris.avi", "film");
    WriteLocalFile(root / "FILMBOX/films/readme.txt", "hello");
    WriteLocalFile(root / "FILMBOX/films/odd\x1b[31mname/x.txt", "x");
    WriteLocalFile(root / "MUSICBOX/music/.keep", "");
  }
};

// The row of `parent` (the top when null) whose text is `text`, once it is there.
QModelIndex WaitForRow(NetworkPathDialog& dialog, const QString& text, const QModelIndex& parent = {}) {
  QModelIndex found;
  QTest::qWaitFor([&] {
    for (int row = 0; row < dialog.model()->rowCount(parent); ++row) {
      const QModelIndex index = dialog.model()->index(row, 0, parent);
      if (index.data().toString() == text) {
        found = index;
        return true;
      }
    }
    return false;
  }, 10'000);
  return found;
}

QStringList Rows(NetworkPathDialog& dialog, const QModelIndex& parent) {
  QStringList rows;
  for (int row = 0; row < dialog.model()->rowCount(parent); ++row) rows << dialog.model()->index(row, 0, parent).data().toString();
  return rows;
}

// Acts once a top-level widget of type T shows (inside whatever event loop runs then).
template <class T>
void WhenShown(std::function<void(T&)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* wanted = qobject_cast<T*>(w);
      if (wanted == nullptr || !wanted->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      act(*wanted);
      return;
    }
  });
  poll->start(20);
}

}  // namespace

class NetworkPathDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void aFolderChosenByKeyboardAlone() {
    Network net;
    FolderNetwork network(net.root.path());
    NetworkPathDialog dialog(network, NetworkPathDialog::Pick::Folder);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTreeView* tree = dialog.tree();
    QTRY_VERIFY(tree->hasFocus());
    const QModelIndex host = WaitForRow(dialog, QStringLiteral("FILMBOX"));
    QVERIFY(host.isValid());
    tree->setCurrentIndex(host);
    QVERIFY(!dialog.okButton()->isEnabled());  // a computer is no folder
    QTest::keyClick(tree, Qt::Key_Right);
    const QModelIndex share = WaitForRow(dialog, QStringLiteral("films"), host);
    QVERIFY(share.isValid());
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentIndex(), share);
    QVERIFY(dialog.okButton()->isEnabled());  // a share is
    QTest::keyClick(tree, Qt::Key_Right);
    const QModelIndex kino = WaitForRow(dialog, QStringLiteral("Kino"), share);
    QVERIFY(kino.isValid());
    // Folders only, and a name's escape character shown, not acted on.
    QCOMPARE(Rows(dialog, share), (QStringList{QStringLiteral("Kino"), QStringLiteral("odd\u241b[31mname")}));
    Screenshot(dialog, "network-path-folder");
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.SelectedPaths(), QStringList{QStringLiteral("\\\\FILMBOX\\films\\Kino")});
  }

  void filesAreChosenAmongFoldersAndAnUnknownComputerSaysWhy() {
    Network net;
    FolderNetwork network(net.root.path());
    NetworkPathDialog dialog(network, NetworkPathDialog::Pick::Files);
    dialog.show();
    // Typed as a path, the computer is taken from it.
    QTest::keyClicks(dialog.hostField(), QStringLiteral("\\\\FILMBOX\\films"));
    QTest::keyClick(dialog.hostField(), Qt::Key_Return);
    const QModelIndex host = WaitForRow(dialog, QStringLiteral("FILMBOX"));
    const QModelIndex share = WaitForRow(dialog, QStringLiteral("films"), host);
    dialog.tree()->expand(share);
    const QModelIndex readme = WaitForRow(dialog, QStringLiteral("readme.txt"), share);
    QVERIFY(readme.isValid());
    // Folders first, then files.
    QCOMPARE(Rows(dialog, share).first(), QStringLiteral("Kino"));
    dialog.tree()->setCurrentIndex(dialog.model()->index(0, 0, share));
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.tree()->setCurrentIndex(readme);
    QVERIFY(dialog.okButton()->isEnabled());
    QTest::keyClick(dialog.tree(), Qt::Key_Return);
    QCOMPARE(dialog.SelectedPaths(), QStringList{QStringLiteral("\\\\FILMBOX\\films\\readme.txt")});

    NetworkPathDialog again(network, NetworkPathDialog::Pick::Files);
    again.AddHost(QStringLiteral("nosuchbox.invalid"));
    const QModelIndex missing = WaitForRow(again, QStringLiteral("nosuchbox.invalid"));
    QVERIFY(WaitForRow(again, QStringLiteral("Shares cannot be listed: unknown name"), missing).isValid());
  }

  // A computer that never answers: the dialog keeps handling the user's keys meanwhile.
  void aSilentComputerLeavesTheDialogUsable() {
    Network net;
    HangingNetwork network(net.root.path(), HangingNetwork::HangIn::ShareListing);
    auto dialog = std::make_unique<NetworkPathDialog>(network, NetworkPathDialog::Pick::Folder);
    dialog->show();
    const QModelIndex host = WaitForRow(*dialog, QStringLiteral("FILMBOX"));
    dialog->tree()->expand(host);
    QTRY_VERIFY(network.hanging());
    QTest::keyClicks(dialog->hostField(), QStringLiteral("typed meanwhile"));
    QCOMPARE(dialog->hostField()->text(), QStringLiteral("typed meanwhile"));
    QCOMPARE(Rows(*dialog, host), QStringList{QStringLiteral("Listing…")});
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    network.Release();
    dialog.reset();
  }

  // The pickers: the toolkit's file dialog chooses local paths as before, and its Network button
  // hands back the network's answer.
  void thePickersAnswerLocallyOrFromTheNetwork() {
    Network net;
    lan::ui::SetPickerNetwork([&] { return std::make_shared<FolderNetwork>(net.root.path()); });
    TempDir local;
    WriteLocalFile(local / "here/file.bin", "x");

    WhenShown<QFileDialog>([&](QFileDialog& files) {
      files.setDirectory(QString::fromStdString(local / "here"));
      QMetaObject::invokeMethod(&files, "accept", Qt::QueuedConnection);
    });
    QCOMPARE(lan::ui::PickFolder(nullptr, QStringLiteral("Folder"), QString::fromStdString(local.path())),
             QString::fromStdString(local / "here"));

    WhenShown<QFileDialog>([&](QFileDialog& files) {
      Screenshot(files, "picker-with-network-button");
      QPushButton* network = nullptr;
      for (QPushButton* b : files.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Net&work...")) network = b;
      }
      QVERIFY(network);
      WhenShown<NetworkPathDialog>([](NetworkPathDialog& browse) {
        browse.AddHost(QStringLiteral("MUSICBOX"));
        const QModelIndex host = WaitForRow(browse, QStringLiteral("MUSICBOX"));
        browse.tree()->setCurrentIndex(WaitForRow(browse, QStringLiteral("music"), host));
        browse.okButton()->click();
      });
      network->click();
    });
    QCOMPARE(lan::ui::PickSaveFile(nullptr, QStringLiteral("Save As"), QString::fromStdString(local / "song.mp3")),
             QStringLiteral("\\\\MUSICBOX\\music\\song.mp3"));
    lan::ui::SetPickerNetwork(nullptr);
  }
};

int RunNetworkPathDialogTest(int argc, char** argv) {
  NetworkPathDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "NetworkPathDialogTest.moc"
