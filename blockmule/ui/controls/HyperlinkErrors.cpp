#include "blockmule/ui/controls/HyperlinkErrors.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cerrno>

#include "common/launch/Launch.h"

namespace lan::blockmule {

QString HyperlinkErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
      return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
      return QStringLiteral(
          "The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral(
          "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
          "being processed.");
    case 31:
      return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
  }
}

namespace {
// The shell's codes for what went wrong, nearest to xdg-open's answers.
constexpr int kOutOfMemory = 8;
constexpr int kAccessDenied = 5;
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

// xdg-open's exit statuses.
constexpr int kXdgSyntaxError = 1;
constexpr int kXdgFileMissing = 2;
constexpr int kXdgToolMissing = 3;
constexpr int kXdgActionFailed = 4;

// How long a click waits for the opener's verdict. An opener that is still running by then has
// started an application (the generic opener waits for the browser it starts) and counts as done.
constexpr int kVerdictWaitMs = 3000;
}  // namespace

QString DesktopOpenerErrorText(int startError, int exitCode) {
  if (startError != 0) {
    switch (startError) {
      case ENOENT: return HyperlinkErrorText(kNoAssociation);  // no xdg-open on this system
      case EACCES:
      case EPERM: return HyperlinkErrorText(kAccessDenied);
      case ENOMEM:
      case EAGAIN: return HyperlinkErrorText(kOutOfMemory);
      default: return HyperlinkErrorText(startError);
    }
  }
  switch (exitCode) {
    case 0: return {};
    case kXdgFileMissing: return HyperlinkErrorText(kFileNotFound);
    case kXdgToolMissing:
    case kXdgActionFailed: return HyperlinkErrorText(kNoAssociation);
    case kXdgSyntaxError:
    default: return HyperlinkErrorText(exitCode);
  }
}

QString OpenWithDesktop(const QString& target) {
  const std::string opener = FindProgramOnPath("xdg-open");
  if (opener.empty()) return DesktopOpenerErrorText(ENOENT, 0);
  // Not a child of anything: an opener still running after the wait lives on by itself and is
  // deleted when it ends.
  auto* process = new QProcess;
  process->setProgram(QString::fromStdString(opener));
  process->setArguments({target});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted()) {
    const int error = process->error() == QProcess::FailedToStart ? ENOENT : EIO;
    delete process;
    return DesktopOpenerErrorText(error, 0);
  }
  // Wait in an event loop so the window keeps painting.
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
  deadline.start(kVerdictWaitMs);
  if (process->state() != QProcess::NotRunning) loop.exec();
  if (process->state() != QProcess::NotRunning) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return {};
  }
  const bool crashed = process->exitStatus() == QProcess::CrashExit;
  const int exitCode = process->exitCode();
  delete process;
  if (crashed) return HyperlinkErrorText(-1);
  return DesktopOpenerErrorText(0, exitCode);
}

}  // namespace lan::blockmule
