#include "fetchwise/ui/DialogCopyHost.h"

#include "fetchwise/ui/CFetchwiseDlg.h"

namespace lan::fetchwise {

namespace {
// A window busy for longer than this (a modal box is not: it keeps handling calls) lets the
// copy go on; the text still appears, in order, once the window gets to it.
constexpr std::chrono::seconds kWindowWait(30);
}  // namespace

DialogCopyHost::DialogCopyHost(CFetchwiseDlg& dialog)
    : dialog_(&dialog), settings_(dialog), call_(&dialog) {}

void DialogCopyHost::LogMessage(const std::string& text) {
  call_.CallAndWait(
      [dialog = dialog_, text = QString::fromStdString(text)] {
        if (dialog) dialog->LogMessage(text);
      },
      kWindowWait);
}

void DialogCopyHost::UpdateProgress(const CopyJob& job) {
  ProgressSnapshot p{job.fileIndex,  job.fileCount, job.filePerMille, job.totalBytes,
                     job.bytesDone,  job.fileBytes, job.fileSize,     job.currentSource};
  call_.CallAndWait(
      [dialog = dialog_, p] {
        if (dialog) dialog->ShowProgress(p);
      },
      kWindowWait);
}

PartSettings DialogCopyHost::CurrentPartSettings() { return settings_.LivePartSettings(); }

void DialogCopyHost::JobEnded() {
  call_.CallAndWait(
      [dialog = dialog_] {
        if (dialog) dialog->OnJobEnded();
      },
      kWindowWait);
}

}  // namespace lan::fetchwise
