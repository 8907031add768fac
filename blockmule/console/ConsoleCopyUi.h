#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "blockmule/engine/CopyUi.h"

namespace lan::blockmule {

// The block copier's window on a terminal: messages as "caption: text" lines on standard
// output, the percentage on standard error when that is a terminal, questions answered by a
// fixed answer or asked on the terminal (No without one). The window's captions that say what
// the copy is doing ("Read header", "Disconnect. Try reconnect...") go to standard error as
// lines, each once until the copy moves on; the idle and percentage captions are left out.
class ConsoleCopyUi final : public CopyUi {
 public:
  explicit ConsoleCopyUi(std::optional<bool> answer, std::string programName = "Blockmule");

  void ProgramMessage(const std::string& text, Icon icon) override;
  void WindowMessage(const std::string& text, const std::string& caption, Icon icon) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void SetStaticText(int id, const std::string& text) override;
  void SetProgress(int, int) override {}
  void BringToFront() override {}
  void RemoveTrayIcon() override {}
  void Beep() override {}
  void PumpPendingMessages() override;
  void SetCopyRunning(bool) override {}

 private:
  void ClearStatus();

  std::optional<bool> answer_;
  std::string programName_;
  bool terminal_;
  bool statusShown_ = false;
  std::set<std::string> captionsShown_;  // since the copy last moved on
  std::mutex mutex_;
};

}  // namespace lan::blockmule
