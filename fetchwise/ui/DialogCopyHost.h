#pragma once
// The copy engine's port into the window: every call is carried out on the window's thread,
// and returns once it is done there. The window never waits for the copy thread, so this
// cannot deadlock; Shutdown() lets the copy thread go on without the window.

#include <QPointer>

#include "fetchwise/engine/CopyHost.h"
#include "ui/GuiThreadCall.h"

namespace lan::fetchwise {

class CFetchwiseDlg;

class DialogCopyHost final : public CopyHost {
 public:
  explicit DialogCopyHost(CFetchwiseDlg& dialog);

  void LogMessage(const std::string& text) override;
  void UpdateProgress(const CopyJob& job) override;
  PartSettings CurrentPartSettings() override;
  void JobEnded() override;

  void Shutdown() { call_.Shutdown(); }

 private:
  QPointer<CFetchwiseDlg> dialog_;
  CFetchwiseDlg& settings_;  // read under its own lock, from any thread
  ui::GuiThreadCall call_;
};

}  // namespace lan::fetchwise
