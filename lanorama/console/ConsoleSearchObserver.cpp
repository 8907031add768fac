#include "lanorama/console/ConsoleSearchObserver.h"

#include <unistd.h>

#include "lanorama/engine/SafeText.h"

namespace lan::lanorama {

ConsoleSearchObserver::ConsoleSearchObserver(FILE* err) : err_(err), terminal_(isatty(fileno(err)) != 0) {}

ConsoleSearchObserver::~ConsoleSearchObserver() {
  if (lineOpen_) std::fputc('\n', err_);
}

void ConsoleSearchObserver::SetStatusText(const std::string& raw) {
  const std::string text = OneLineText(raw);
  std::lock_guard lock(mutex_);
  if (text == last_) return;  // the progress text repeats every pass
  last_ = text;
  if (terminal_) {
    std::fprintf(err_, "\r\x1b[K%s", text.c_str());
    lineOpen_ = true;
  } else {
    std::fprintf(err_, "%s\n", text.c_str());
  }
  std::fflush(err_);
}

void ConsoleSearchObserver::ShowError(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex_);
  if (lineOpen_) std::fputc('\n', err_);
  lineOpen_ = false;
  // Texts may hold remote names: nothing in them may drive the terminal.
  std::fprintf(err_, "%s: %s\n", caption.empty() ? "Lanorama" : OneLineText(caption).c_str(),
               OneLineText(text).c_str());
  std::fflush(err_);
}

void ConsoleSearchObserver::ShowSkipped(const std::vector<SkippedPlace>& places) {
  std::lock_guard lock(mutex_);
  for (const SkippedPlace& p : places) {
    if (lineOpen_) std::fputc('\n', err_);
    lineOpen_ = false;
    std::string place = "\\\\" + p.host;
    if (!p.share.empty()) place += "\\" + p.share;
    std::fprintf(err_, "Not searched: %s: %s\n", OneLineText(place).c_str(), OneLineText(p.reason).c_str());
  }
  std::fflush(err_);
}

std::string ConsoleSearchObserver::lastStatus() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace lan::lanorama
