#pragma once
// The copy engine's port into the copier's window: every call is carried out on the window's
// thread (at once when it comes from there). Messages and questions return once done there; the
// caption, texts and bars are handed over without waiting, the latest of each shown at the
// window's next turn (a worker writes them at every chunk, far more often than anyone can read
// them). The window never waits for a worker, only pumps its own queue between polls, so this
// cannot deadlock.

#include <QPointer>
#include <QString>
#include <map>
#include <mutex>
#include <optional>

#include "blockmule/engine/CopyUi.h"
#include "ui/GuiThreadCall.h"

namespace lan::blockmule {

class CBlockmuleDlg;

class DialogCopyUi final : public CopyUi {
 public:
  explicit DialogCopyUi(CBlockmuleDlg& dialog);

  void ProgramMessage(const std::string& text, Icon icon) override;
  void WindowMessage(const std::string& text, const std::string& caption, Icon icon) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void SetStaticText(int id, const std::string& text) override;
  void SetProgress(int bar, int position) override;
  void BringToFront() override;
  void RemoveTrayIcon() override;
  void Beep() override;
  void PumpPendingMessages() override;
  void SetCopyRunning(bool running) override;

  // From now on calls return at once without touching the window (it is going).
  void Shutdown() { call_.Shutdown(); }

 private:
  // Runs `work` on the window's thread and waits for it, however long a question stands; what
  // waits to be shown is shown first.
  void OnWindow(std::function<void(CBlockmuleDlg&)> work);

  // What the window shows next: the latest caption, texts and bar positions.
  struct Display {
    std::optional<QString> caption;
    std::map<int, QString> texts;
    std::map<int, int> bars;
    bool scheduled = false;  // a turn of the window is booked to show it
  };
  void Change(const std::function<void(Display&)>& change);
  void ShowDisplay();  // on the window's thread

  std::mutex displayMutex_;
  Display display_;

  QPointer<CBlockmuleDlg> dialog_;
  ui::GuiThreadCall call_;
};

}  // namespace lan::blockmule
