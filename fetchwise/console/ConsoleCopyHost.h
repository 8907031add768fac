#pragma once

#include <cstdio>

#include "fetchwise/engine/CopyHost.h"
#include "fetchwise/engine/LogModel.h"

namespace lan::fetchwise {

// The copy engine's window, on a terminal: every finished log line goes to standard output as
// the log box would show it; the status line (the log's unfinished last line) is redrawn on
// standard error when that is a terminal.
class ConsoleCopyHost final : public CopyHost {
 public:
  ConsoleCopyHost(PartSettings parts, FILE* out = stdout, FILE* err = stderr);

  void LogMessage(const std::string& text) override;
  void UpdateProgress(const CopyJob&) override {}
  PartSettings CurrentPartSettings() override { return parts_; }
  void JobEnded() override {}

 private:
  void ClearStatus();

  PartSettings parts_;
  FILE* out_;
  FILE* err_;
  bool statusOnTerminal_;
  bool statusShown_ = false;
  LogModel log_;
};

}  // namespace lan::fetchwise
