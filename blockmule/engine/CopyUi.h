#pragma once
// What the block copier needs from its window; the dialog, the console front end and the tests
// implement it. Workers call it from their own thread; each call returns when done.

#include <string>

namespace lan::blockmule {

enum class Icon { None, Exclamation, Stop, Question };

// Ids of the window's texts and bars that the copy writes.
enum : int {
  TEXT_PERCENT = 1026,  // "%d%%" of the current file
  TEXT_FILES = 1027,    // "done/total"
  BAR_FILE = 1006,      // 0..512
  BAR_TOTAL = 1025,     // 0..512
};

class CopyUi {
 public:
  virtual ~CopyUi() = default;
  // A message box with the program's name as caption and an OK button.
  virtual void ProgramMessage(const std::string& text, Icon icon = Icon::Exclamation) = 0;
  // A message box owned by the window, with its own caption.
  virtual void WindowMessage(const std::string& text, const std::string& caption, Icon icon) = 0;
  // A Yes/No question (question icon); true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetStaticText(int id, const std::string& text) = 0;
  virtual void SetProgress(int bar, int position) = 0;
  // Shows the window normally and makes it the foreground window.
  virtual void BringToFront() = 0;
  virtual void RemoveTrayIcon() = 0;
  virtual void Beep() = 0;
  // Handles whatever waits in the window's queue; the waiting side calls it between polls.
  virtual void PumpPendingMessages() = 0;
  // The copy controls: disabled while a command runs, enabled again at its end.
  virtual void SetCopyRunning(bool running) = 0;
};

}  // namespace lan::blockmule
