#pragma once
// What the block copier's window tests share: the window over the real local file system and
// settings in memory, real files in a scratch folder, message boxes answered as they come up
// (noted, never blocking the test), screenshots.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "blockmule/ui/BlockmuleIds.h"
#include "blockmule/ui/CBlockmuleDlg.h"
#include "blockmule/ui/CPathComboBox.h"
#include "common/fs/LocalFileSystem.h"
#include "common/settings/MemorySettingsStore.h"
#include "tests/ui/Screenshot.h"

namespace bmtest {

using ::Screenshot;

// A file of `size` bytes whose contents depend on the position (so a misplaced chunk shows).
inline void WriteFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QByteArray block(65536, '\0');
  for (qint64 done = 0; done < size;) {
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((done + i) * 7 / 3 + (done + i) / 65521);
    const qint64 n = std::min<qint64>(block.size(), size - done);
    f.write(block.constData(), n);
    done += n;
  }
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the event loop until `done` holds or `timeoutMs` have passed.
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

// Answers every message box that comes up while it lives: notes caption and text, presses the
// button `answer` picks for the text (OK, or Yes for a question, unless told otherwise). Its
// timer runs inside the boxes' own loops, so the test never blocks on a box.
class BoxAnswerer {
 public:
  struct Seen {
    QString caption, text;
    Qt::TextFormat format;
    QStringList buttons;  // their captions
  };
  using Answer = std::function<QMessageBox::StandardButton(const QString& text)>;

  explicit BoxAnswerer(Answer answer = {}) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(5);
  }

  const QList<Seen>& seen() const { return seen_; }
  QStringList texts() const {
    QStringList t;
    for (const Seen& s : seen_) t << s.text;
    return t;
  }
  int Count(const QString& text) const { return static_cast<int>(texts().count(text)); }
  // Something to do at each look while no box is up (a click on Stop mid-copy, a screenshot).
  void WhileWaiting(std::function<void()> step) { step_ = std::move(step); }

 private:
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->property("answered").toBool()) {
      if (step_) step_();
      return;
    }
    box->setProperty("answered", true);
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    seen_.append({box->windowTitle(), box->text(), box->textFormat(), buttons});
    QMessageBox::StandardButton pressed = answer_ ? answer_(box->text()) : QMessageBox::NoButton;
    if (pressed == QMessageBox::NoButton) {
      pressed = box->button(QMessageBox::Yes) != nullptr ? QMessageBox::Yes : QMessageBox::Ok;
    }
    QAbstractButton* button = box->button(pressed);
    QTimer::singleShot(0, button, [button] { button->click(); });
  }

  Answer answer_;
  std::function<void()> step_;
  QList<Seen> seen_;
  QTimer timer_;
};

// The window over real files (or a test's file system over them).
struct Window {
  explicit Window(const QString& sourcePath = {}, lan::FileSystem& fs = lan::LocalFileSystem::Instance())
      : dialog(std::make_unique<lan::blockmule::CBlockmuleDlg>(store, fs, sourcePath)) {}

  template <class T = QWidget>
  T* Control(int id) const { return dialog->Control<T>(id); }
  QLineEdit* Field(int id) const { return dialog->Control<QLineEdit>(id); }
  QPushButton* Button(int id) const { return dialog->Control<QPushButton>(id); }
  int Bar(int id) const { return Control<QProgressBar>(id)->value(); }
  QString Text(int id) const { return Control<QLabel>(id)->text(); }

  void SetPaths(const QString& source, const QString& dest) {
    dialog->sourceBox().setEditText(source);
    dialog->destBox().setEditText(dest);
  }
  // A field typed into by keys, then left with Tab (which applies it).
  void Type(int id, const QString& text) {
    QLineEdit* field = Field(id);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
  }

  lan::MemorySettingsStore store;
  std::unique_ptr<lan::blockmule::CBlockmuleDlg> dialog;
};

}  // namespace bmtest
