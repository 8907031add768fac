#include "blockmule/console/ConsoleCopyUi.h"

#include <unistd.h>

#include <iostream>

namespace lan::blockmule {

ConsoleCopyUi::ConsoleCopyUi(std::optional<bool> answer, std::string programName)
    : answer_(answer), programName_(std::move(programName)), terminal_(isatty(2) != 0) {}

void ConsoleCopyUi::ClearStatus() {
  if (!statusShown_) return;
  std::fputs("\r\x1b[K", stderr);
  statusShown_ = false;
}

void ConsoleCopyUi::ProgramMessage(const std::string& text, Icon) {
  WindowMessage(text, programName_, Icon::Exclamation);
}

void ConsoleCopyUi::WindowMessage(const std::string& text, const std::string& caption, Icon) {
  std::lock_guard lock(mutex_);
  ClearStatus();
  std::printf("%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stdout);
}

bool ConsoleCopyUi::AskYesNo(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex_);
  ClearStatus();
  std::printf("%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stdout);
  if (answer_) {
    std::printf("%s\n", *answer_ ? "y" : "n");
    return *answer_;
  }
  if (!isatty(0)) return false;  // nobody to ask
  std::fprintf(stderr, "(y/n) ");
  std::string reply;
  std::getline(std::cin, reply);
  return !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
}

void ConsoleCopyUi::SetCaption(const std::string& caption) {
  std::lock_guard lock(mutex_);
  // "Tinkerby" is the idle window; "Blockmule: 42% path" is the percentage, shown apart.
  if (caption == "Tinkerby" || caption.rfind("Blockmule: ", 0) == 0) {
    captionsShown_.clear();  // the copy moved on: the next outage is told again
    return;
  }
  // A reconnect loop sets its captions on every attempt: one line each per outage.
  if (!captionsShown_.insert(caption).second) return;
  ClearStatus();
  std::fprintf(stderr, "%s\n", caption.c_str());
}

void ConsoleCopyUi::SetStaticText(int id, const std::string& text) {
  if (id != TEXT_PERCENT || !terminal_) return;
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "\r\x1b[K%s", text.c_str());
  statusShown_ = true;
}

void ConsoleCopyUi::PumpPendingMessages() {
  // No window queue here (Stop comes from a signal); the engine waits for its worker between
  // calls, so nothing spins.
}

}  // namespace lan::blockmule
