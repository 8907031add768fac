#pragma once
// What a copy tells the desktop beyond its own window: its progress on the program's launcher or
// taskbar entry (the launcher-entry interface that docks and task managers read) and, when a job
// that ran longer than half a minute ends, a notification with its result, so that a user who
// turned to other work sees it. Both go over the session bus and never wait for an answer: with
// no bus, or a notification server that hangs, the copy and its window go on as before.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>

#include "common/clock/Clock.h"

namespace lan::ui {

class DesktopProgress : public QObject {
  Q_OBJECT
 public:
  static constexpr int64_t kNotifyAfterMs = 30'000;

  // `desktopFile` names the program's entry, "fetchwise.desktop".
  DesktopProgress(QString desktopFile, QString programName, QDBusConnection bus,
                  const Clock& clock, QObject* parent = nullptr);
  DesktopProgress(QString desktopFile, QString programName, QObject* parent = nullptr);
  ~DesktopProgress() override;

  void JobStarted();
  // 0 to 1; sent when it moved by a whole percent, so a fast copy does not flood the bus.
  void SetProgress(double fraction);
  // Takes the bar off the entry; a job that ran long enough is announced with its result.
  void JobEnded(const QString& summary, const QString& body, bool failed);
  // The user stopped it, at the window: the bar goes, with nothing to announce.
  void JobStopped();
  bool Running() const { return running_; }

 private:
  void SendEntry(double fraction, bool visible);

  QString desktopId_;  // the entry's name without ".desktop"
  QString appUri_;
  QString programName_;
  QDBusConnection bus_;
  const Clock& clock_;
  bool running_ = false;
  int64_t startedMs_ = 0;
  int lastPercent_ = -1;
};

}  // namespace lan::ui
