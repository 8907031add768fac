#include "ui/DesktopProgress.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace lan::ui {

namespace {
const QString kEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/%1");
const QString kEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
}  // namespace

DesktopProgress::DesktopProgress(QString desktopFile, QString programName, QDBusConnection bus,
                                 const Clock& clock, QObject* parent)
    : QObject(parent),
      desktopId_(desktopFile.endsWith(QStringLiteral(".desktop")) ? desktopFile.chopped(8) : desktopFile),
      appUri_(QStringLiteral("application://") + desktopFile),
      programName_(std::move(programName)),
      bus_(std::move(bus)),
      clock_(clock) {}

DesktopProgress::DesktopProgress(QString desktopFile, QString programName, QObject* parent)
    : DesktopProgress(std::move(desktopFile), std::move(programName), QDBusConnection::sessionBus(),
                      SystemClock::Instance(), parent) {}

DesktopProgress::~DesktopProgress() {
  if (running_) SendEntry(0, false);
}

void DesktopProgress::JobStarted() {
  running_ = true;
  startedMs_ = clock_.MonotonicMs();
  lastPercent_ = -1;
  SetProgress(0);
}

void DesktopProgress::SetProgress(double fraction) {
  if (!running_) return;
  if (!std::isfinite(fraction)) fraction = 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int percent = static_cast<int>(fraction * 100);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  SendEntry(fraction, true);
}

void DesktopProgress::JobEnded(const QString& summary, const QString& body, bool failed) {
  if (!running_) return;
  running_ = false;
  SendEntry(0, false);
  if (clock_.MonotonicMs() - startedMs_ < kNotifyAfterMs || !bus_.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  // Servers show a failure more insistently; a success may fade.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(failed ? 2 : 1));
  hints.insert(QStringLiteral("desktop-entry"), desktopId_);
  // The notification body may hold markup on some servers: the names in it are text.
  QString plainBody = body.toHtmlEscaped();
  notify << programName_ << 0u << QString() << summary << plainBody << QStringList() << hints << -1;
  // No reply is awaited: a notification server that hangs must not hold the window.
  notify.setAutoStartService(true);
  bus_.asyncCall(notify);
}

void DesktopProgress::JobStopped() {
  if (!running_) return;
  running_ = false;
  SendEntry(0, false);
}

void DesktopProgress::SendEntry(double fraction, bool visible) {
  if (!bus_.isConnected()) return;
  QString id = appUri_;
  // Object paths take letters, digits and underscores only.
  for (QChar& c : id) {
    if (!(c.isLetterOrNumber() && c.unicode() < 128)) c = QLatin1Char('_');
  }
  QDBusMessage update =
      QDBusMessage::createSignal(kEntryPath.arg(id), kEntryInterface, QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), fraction);
  properties.insert(QStringLiteral("progress-visible"), visible);
  update << appUri_ << properties;
  bus_.send(update);
}

}  // namespace lan::ui
