#pragma once
// The search engine's port into the main window: its calls come from the coordinator's and the
// workers' threads and take effect on the GUI thread. A status text returns once it is shown;
// Shutdown() (before the window waits for the search) releases every waiting call.

#include <functional>

#include "lanorama/engine/SearchObserver.h"
#include "ui/GuiThreadCall.h"

namespace lan::lanorama {

class CMainFrame;

class FrameSearchObserver final : public SearchObserver {
 public:
  explicit FrameSearchObserver(CMainFrame& frame);

  void SetStatusText(const std::string& text) override;
  void StartRefresh() override;
  void StopRefresh() override;
  void ShowError(const std::string& text, const std::string& caption) override;

  void Shutdown() { gui_.Shutdown(); }

 private:
  CMainFrame& frame_;
  ui::GuiThreadCall gui_;
};

}  // namespace lan::lanorama
