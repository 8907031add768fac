#pragma once

#include <cstdio>
#include <mutex>
#include <vector>

#include "lanorama/engine/SearchObserver.h"
#include "lanorama/engine/SkippedPlace.h"

namespace lan::lanorama {

// The search's window on a terminal: status texts on standard error, redrawn in place on a
// terminal and one per line otherwise; message boxes as "caption: text" lines.
class ConsoleSearchObserver final : public SearchObserver {
 public:
  explicit ConsoleSearchObserver(FILE* err = stderr);
  ~ConsoleSearchObserver() override;

  void SetStatusText(const std::string& text) override;
  void StartRefresh() override {}
  void StopRefresh() override {}
  void ShowError(const std::string& text, const std::string& caption) override;
  // One line each: "Not searched: \\HOST: reason" or "Not searched: \\HOST\share: reason".
  void ShowSkipped(const std::vector<SkippedPlace>& places);

  std::string lastStatus() const;

 private:
  FILE* err_;
  bool terminal_;
  mutable std::mutex mutex_;
  std::string last_;
  bool lineOpen_ = false;
};

}  // namespace lan::lanorama
