#include "fetchwise/console/ConsoleCopyHost.h"

#include <unistd.h>

namespace lan::fetchwise {

ConsoleCopyHost::ConsoleCopyHost(PartSettings parts, FILE* out, FILE* err)
    : parts_(parts), out_(out), err_(err), statusOnTerminal_(isatty(fileno(err)) != 0) {
  log_.onFinishedLine = [this](const std::string& line) {
    ClearStatus();
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  };
}

void ConsoleCopyHost::ClearStatus() {
  if (!statusShown_) return;
  std::fputs("\r\x1b[K", err_);
  statusShown_ = false;
}

void ConsoleCopyHost::LogMessage(const std::string& text) {
  log_.Append(text);
  if (!statusOnTerminal_) return;
  std::string status = log_.StatusLine();
  ClearStatus();
  if (!status.empty()) {
    std::fputs(status.c_str(), err_);
    statusShown_ = true;
  }
  std::fflush(err_);
}

}  // namespace lan::fetchwise
