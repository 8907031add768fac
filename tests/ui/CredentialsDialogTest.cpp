#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <cstdlib>
#include <future>
#include <thread>

#include "common/settings/UserCredentialStore.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Screenshot.h"
#include "ui/CredentialsDialog.h"
#include "ui/WindowCredentialsAsker.h"

using lan::SmbCredentials;
using lan::ui::CredentialsDialog;
using lan::ui::WindowCredentialsAsker;

namespace {

// The question runs its own event loop, inside which the test's steps must act: `answer` runs
// once the dialog shows. The poll ends then; one that must end without a dialog is deleted.
QTimer* WhenAsked(std::function<void(CredentialsDialog&)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    auto* dialog = qobject_cast<CredentialsDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->deleteLater();
    poll->stop();
    answer(*dialog);
  });
  poll->start(20);
  return poll;
}

template <class T>
bool Answered(std::future<T>& answer) {
  return QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                         10'000);
}

}  // namespace

class CredentialsDialogTest : public QObject {
  Q_OBJECT
  lan::test::TempDir config_;
  bool messageShown_ = false;

  void WhenMessage(std::function<void(QMessageBox&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, act] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      poll->deleteLater();
      poll->stop();
      messageShown_ = true;
      act(*box);
    });
    poll->start(20);
  }

 private slots:
  void initTestCase() {
    // Kept credentials go to a file of the test's own, never to the user's keyring.
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void cleanupTestCase() { ::unsetenv("XDG_CONFIG_HOME"); }

  // A copy's thread asks and waits; the window, hidden in the tray, comes back with the question;
  // the user types by keyboard alone and the thread gets the answer, kept when asked to.
  void aCopyThreadIsAnsweredByKeyboardAndTheAnswerKept() {
    QWidget window;
    window.resize(300, 200);
    window.hide();
    WindowCredentialsAsker asker;
    asker.AttachTo(&window);
    bool windowBack = false, focusOnUser = false, emptyRefused = false, describes = false;
    WhenAsked([&](CredentialsDialog& dialog) {
      windowBack = window.isVisible();
      describes = dialog.accessibleDescription().contains(QStringLiteral("\\\\FILMBOX\\private<b>"));
      focusOnUser = dialog.userField()->hasFocus();
      QTest::keyClick(dialog.userField(), Qt::Key_Return);  // nothing typed: no logon yet
      emptyRefused = dialog.isVisible();
      QTest::keyClicks(dialog.userField(), QStringLiteral("WORK\\lanuser"));
      QTest::keyClick(dialog.userField(), Qt::Key_Tab);
      QTest::keyClicks(dialog.passwordField(), QStringLiteral(" pass word "));
      QTest::keyClick(dialog.passwordField(), Qt::Key_Tab);
      QTest::keyClick(dialog.rememberBox(), Qt::Key_Space);
      Screenshot(dialog, "credentials-question");
      // A password that begins with a blank cannot be kept in the file: that is said, and the
      // copy still has it.
      WhenMessage([](QMessageBox& box) { box.close(); });
      QTest::keyClick(dialog.rememberBox(), Qt::Key_Return);
    });
    auto answer = std::async(std::launch::async, [&] { return asker.Ask("FILMBOX", "private<b>"); });
    QVERIFY(Answered(answer));
    QVERIFY(windowBack);
    QVERIFY(describes);
    QVERIFY(focusOnUser);
    QVERIFY(emptyRefused);
    QVERIFY(messageShown_);
    const std::optional<SmbCredentials> got = answer.get();
    QVERIFY(got);
    QCOMPARE(got->workgroup, std::string("WORK"));
    QCOMPARE(got->user, std::string("lanuser"));
    QCOMPARE(got->password, std::string(" pass word "));
    std::string error;
    QVERIFY(!lan::LoadUserCredentials(error));
  }

  void escapeDeclinesAndAClosedWindowAnswersNothing() {
    auto window = std::make_unique<QWidget>();
    window->show();
    WindowCredentialsAsker asker;
    asker.AttachTo(window.get());
    WhenAsked([](CredentialsDialog& dialog) {
      QTest::keyClicks(dialog.userField(), QStringLiteral("someone"));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    auto declined = std::async(std::launch::async, [&] { return asker.Ask("MUSICBOX", "music"); });
    QVERIFY(Answered(declined));
    QVERIFY(!declined.get());

    // Shut down (the window waits for its copy): the question is not even shown.
    asker.Shutdown();
    auto afterShutdown = std::async(std::launch::async, [&] { return asker.Ask("MUSICBOX", "music"); });
    QVERIFY(Answered(afterShutdown));
    QVERIFY(!afterShutdown.get());
    // A copy thread left behind by Stop asks once its job is over: nobody is asked.
    WindowCredentialsAsker afterStop;
    afterStop.AttachTo(window.get());
    afterStop.AskOnlyWhile([] { return false; });
    bool shown = false;
    QPointer<QTimer> poll = WhenAsked([&](CredentialsDialog& dialog) {
      shown = true;
      dialog.reject();
    });
    auto late = std::async(std::launch::async, [&] { return afterStop.Ask("MUSICBOX", "music"); });
    QVERIFY(Answered(late));
    QVERIFY(!late.get());
    QTest::qWait(100);
    QVERIFY(!shown);
    delete poll;
    window.reset();
    WindowCredentialsAsker unattached;
    QVERIFY(!unattached.Ask("MUSICBOX", "music"));
  }

  void keptCredentialsAreTheSuitesStoredOnes() {
    WindowCredentialsAsker asker;
    QWidget window;
    asker.AttachTo(&window);
    WhenAsked([](CredentialsDialog& dialog) {
      dialog.userField()->setText(QStringLiteral("reader"));
      dialog.passwordField()->setText(QStringLiteral("s3cret"));
      dialog.rememberBox()->setChecked(true);
      dialog.accept();
    });
    auto answer = std::async(std::launch::async, [&] { return asker.Ask("BOOKBOX", "books"); });
    QVERIFY(Answered(answer));
    QVERIFY(answer.get());
    std::string error;
    const std::optional<SmbCredentials> stored = lan::LoadUserCredentials(error);
    QVERIFY2(stored, error.c_str());
    QCOMPARE(stored->user, std::string("reader"));
    QCOMPARE(stored->password, std::string("s3cret"));
  }
};

int RunCredentialsDialogTest(int argc, char** argv) {
  CredentialsDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CredentialsDialogTest.moc"
