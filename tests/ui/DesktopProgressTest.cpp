#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QVariantMap>
#include <cmath>
#include <limits>

#include "common/clock/FakeClock.h"
#include "ui/DesktopProgress.h"

using lan::FakeClock;
using lan::ui::DesktopProgress;

namespace {

// A notification server and a dock on a bus of the test's own: it records what reaches them.
class DesktopSide : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Notice {
    QString program, summary, body;
    QVariantMap hints;
  };
  QList<Notice> notices;
  QList<QPair<double, bool>> entryUpdates;
  QString entryUri;

 public slots:
  Q_SCRIPTABLE uint Notify(const QString& program, uint, const QString&, const QString& summary,
                           const QString& body, const QStringList&, const QVariantMap& hints, int) {
    notices.append({program, summary, body, hints});
    return static_cast<uint>(notices.size());
  }
  void onEntryUpdate(const QDBusMessage& message) {
    entryUri = message.arguments().value(0).toString();
    const QVariantMap properties = qdbus_cast<QVariantMap>(message.arguments().value(1));
    entryUpdates.append({properties.value(QStringLiteral("progress")).toDouble(),
                         properties.value(QStringLiteral("progress-visible")).toBool()});
  }
};

}  // namespace

class DesktopProgressTest : public QObject {
  Q_OBJECT
  QProcess daemon_;
  QString address_;

 private slots:
  void initTestCase() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(daemon_.waitForStarted(10'000), "dbus-daemon did not start");
    QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10'000);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  void cleanupTestCase() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }

  void aLongJobEndsWithANoticeAndTheEntryShowsItsProgress() {
    QDBusConnection desktopBus = QDBusConnection::connectToBus(address_, QStringLiteral("desktop"));
    QDBusConnection programBus = QDBusConnection::connectToBus(address_, QStringLiteral("program"));
    QVERIFY(desktopBus.isConnected() && programBus.isConnected());
    DesktopSide desktop;
    QVERIFY(desktopBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(desktopBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop,
                                      QDBusConnection::ExportScriptableSlots));
    QVERIFY(desktopBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                               QStringLiteral("Update"), &desktop, SLOT(onEntryUpdate(QDBusMessage))));

    FakeClock clock;
    DesktopProgress progress(QStringLiteral("fetchwise.desktop"), QStringLiteral("Fetchwise"), programBus, clock);
    // A short job: its bar comes and goes, and nobody is disturbed.
    progress.JobStarted();
    clock.Advance(DesktopProgress::kNotifyAfterMs - 1);
    progress.JobEnded(QStringLiteral("short job"), QString(), false);

    // A long one that fails; its progress moves by whole percents only.
    progress.JobStarted();
    for (double fraction : {0.001, 0.004, 0.5, 0.505, std::numeric_limits<double>::quiet_NaN(), 7.0}) {
      progress.SetProgress(fraction);
    }
    clock.Advance(DesktopProgress::kNotifyAfterMs);
    progress.JobEnded(QStringLiteral("Fetchwise: 2 files not copied"),
                      QStringLiteral("<b>Solaris</b> & co.avi"), true);

    QTRY_COMPARE(desktop.notices.size(), 1);
    const DesktopSide::Notice& notice = desktop.notices.front();
    QCOMPARE(notice.program, QStringLiteral("Fetchwise"));
    QCOMPARE(notice.summary, QStringLiteral("Fetchwise: 2 files not copied"));
    // A name is text, never markup the server would act on.
    QCOMPARE(notice.body, QStringLiteral("&lt;b&gt;Solaris&lt;/b&gt; &amp; co.avi"));
    QCOMPARE(notice.hints.value(QStringLiteral("urgency")).toInt(), 2);
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("fetchwise"));

    const QList<QPair<double, bool>> expected = {
        {0.0, true}, {0.0, false},                                 // the short job
        {0.0, true}, {0.5, true}, {0.0, true}, {1.0, true}, {0.0, false},
    };
    QTRY_COMPARE(desktop.entryUpdates, expected);
    QCOMPARE(desktop.entryUri, QStringLiteral("application://fetchwise.desktop"));
    QVERIFY(!progress.Running());
  }

  void withoutABusNothingHappensAndNothingBreaks() {
    QDBusConnection none(QStringLiteral("no bus here"));
    QVERIFY(!none.isConnected());
    FakeClock clock;
    DesktopProgress progress(QStringLiteral("blockmule.desktop"), QStringLiteral("Blockmule"), none, clock);
    progress.JobStarted();
    progress.SetProgress(0.3);
    clock.Advance(60'000);
    progress.JobEnded(QStringLiteral("done"), QStringLiteral("body"), false);
    QVERIFY(!progress.Running());
  }
};

int RunDesktopProgressTest(int argc, char** argv) {
  DesktopProgressTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "DesktopProgressTest.moc"
