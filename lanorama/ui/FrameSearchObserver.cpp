#include "lanorama/ui/FrameSearchObserver.h"

#include "lanorama/ui/CMainFrame.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

FrameSearchObserver::FrameSearchObserver(CMainFrame& frame) : frame_(frame), gui_(&frame) {}

void FrameSearchObserver::SetStatusText(const std::string& text) {
  gui_.CallAndWait([frame = &frame_, text = QString::fromStdString(text)] {
    frame->SetEngineStatusText(text);
  });
}

void FrameSearchObserver::StartRefresh() {
  gui_.Post([frame = &frame_] { frame->OnSearchStarted(); });
}

void FrameSearchObserver::StopRefresh() {
  gui_.Post([frame = &frame_] { frame->OnSearchEnded(); });
}

void FrameSearchObserver::ShowError(const std::string& text, const std::string& caption) {
  // The search carries on once the user has seen the box (or the window closes).
  gui_.CallAndWait(
      [frame = &frame_, text = QString::fromStdString(text), caption = QString::fromStdString(caption)] {
        ui::ShowMessageBox(frame, text, caption);
      },
      std::chrono::hours(24));
}

}  // namespace lan::lanorama
