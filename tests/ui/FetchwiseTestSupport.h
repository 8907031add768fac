#pragma once
// What the copier's window tests share: a window over a file system the test can trip up,
// real files in a scratch folder, message boxes answered as they come up, screenshots.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "fetchwise/engine/CopyJob.h"
#include "fetchwise/ui/CFetchwiseDlg.h"
#include "fetchwise/ui/FetchwiseIds.h"
#include "tests/ui/Screenshot.h"

namespace fwtest {

using ::Screenshot;

// A file of `size` bytes whose contents depend on the position (so a misplaced chunk shows).
inline void WriteFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QByteArray block(65536, '\0');
  for (qint64 done = 0; done < size;) {
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((done + i) * 7 / 3);
    const qint64 n = std::min<qint64>(block.size(), size - done);
    f.write(block.constData(), n);
    done += n;
  }
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the event loop until `done` holds or `timeoutMs` have passed, as the program's own loop
// runs: queued calls from the copy thread are taken at once (QTest::qWait sleeps between rounds,
// which would slow every log line the copy thread hands over).
template <class Done>
bool WaitUntil(Done done, int timeoutMs = 60000) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start(5);
  if (!done()) loop.exec();
  return done();
}

// What a message box showed.
struct SeenBox {
  QString caption;
  QString text;
  bool shown = false;
};

// Once the next modal box is up: notes it and presses OK.
inline void AnswerNextBox(SeenBox& seen) {
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {box->windowTitle(), box->text(), true};
    box->button(QMessageBox::Ok)->click();
  });
}

// The window, its job and a file system that faults can be put into.
struct Window {
  explicit Window(const QString& sourceText = {})
      : faulty(lan::LocalFileSystem::Instance()),
        dialog(std::make_unique<lan::fetchwise::CFetchwiseDlg>(job, faulty, sourceText)) {}
  ~Window() {
    faulty.ReleaseHungReads();  // a hung read lets its thread go before the window waits
    dialog.reset();
  }

  template <class T = QWidget>
  T* Control(int id) const { return dialog->Control<T>(id); }
  QLineEdit* Field(int id) const { return dialog->Control<QLineEdit>(id); }
  QPushButton* Button(int id) const { return dialog->Control<QPushButton>(id); }

  // Enter where the keyboard focus is, as a user presses it.
  void PressEnter() {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == dialog.get() ? focus : dialog.get(),
                    Qt::Key_Return);
  }
  int Count(const QString& what) const { return dialog->logText().count(what); }

  lan::FaultyFileSystem faulty;
  lan::fetchwise::CopyJob job;
  std::unique_ptr<lan::fetchwise::CFetchwiseDlg> dialog;
};

}  // namespace fwtest
