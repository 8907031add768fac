#pragma once
// For the tests of the window's file commands: a window searching a folder network, and a way
// to act on a modal window that opens inside a command's own event loop.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "common/net/FolderNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "tests/ui/Screenshot.h"

namespace filetest {

using ::Screenshot;

// Calls `act` with the next modal window of that class once it is up. After 10 s without one,
// whatever is modal is closed, so a broken test fails instead of hanging.
inline void OnModal(const char* className, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, className, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->inherits(className) && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      // Keys go where a user's would: to the active window.
      for (int tries = 0; tries < 20; ++tries) {
        modal->activateWindow();
        if (QTest::qWaitForWindowActive(modal, 1000)) QTest::qWait(20);  // and it stays so
        if (modal->isActiveWindow()) break;
      }
      if (!modal->isActiveWindow()) qWarning("%s did not become active", className);
      act(modal);
      return;
    }
    if (clock->elapsed() > 10000) {
      // Closes whatever is modal, boxes inside dialogs too, until nothing is.
      if (modal == nullptr) {
        timer->stop();
        timer->deleteLater();
        return;
      }
      qWarning("no modal %s came up; closing %s \"%s\"", className, modal->metaObject()->className(),
               qPrintable(modal->property("text").toString()));
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    }
  });
  timer->start(10);
}

// A folder network of one host with a share of music files (sparse, big enough for the Music
// scheme), named with blanks, quotes, markup, % and #, and non-ASCII letters (short enough for one line
// of the File Name column on paper).
class MusicNetwork {
 public:
  explicit MusicNetwork(int files) : folders_(dir_.path().toStdString()) {
    for (int i = 0; i < files; ++i) {
      const QString name = QStringLiteral("Song %1 %2.mp3")
                               .arg(i, 3, 10, QLatin1Char('0'))
                               .arg(i % 4 == 0 ? QStringLiteral("Über & <i>\"x\"") : i % 4 == 1 ? QStringLiteral("100% #1") : QStringLiteral("plain"));
      Add(QStringLiteral("MUSICBOX/music/") + name, 2'000'000 + i);
    }
  }
  void Add(const QString& path, qint64 size) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));  // sparse
  }
  lan::NetworkBrowser& network() { return folders_; }

 private:
  QTemporaryDir dir_;
  lan::FolderNetwork folders_;
};

inline bool SearchDone(lan::lanorama::CMainFrame& frame) {
  auto* find = qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(lan::lanorama::ID_FIND)));
  return !frame.doc().searching() && !frame.resultView().refreshing() && find->text() == QStringLiteral(" Find");
}

// A shown window that has searched `network` with `scheme`.
struct SearchedWindow {
  lan::MemorySettingsStore settings;
  lan::lanorama::CMainFrame frame;
  SearchedWindow(lan::NetworkBrowser& network, const QString& scheme) : frame(settings, network) {
    frame.resize(900, 500);
    frame.show();
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame)) qWarning("window not active");
    frame.schemeBox().setCurrentText(scheme);
    frame.Command(lan::lanorama::ID_FIND)->trigger();
    QElapsedTimer clock;
    clock.start();
    while (!SearchDone(frame) && clock.elapsed() < 30000) QTest::qWait(20);
  }
};

}  // namespace filetest
