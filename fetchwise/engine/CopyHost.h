#pragma once
// What the copy engine needs from its window: the log, the progress display, the live part
// settings, and the end-of-job hand-back. The dialog, the console front end and the tests
// implement it. Calls come from the copy thread and return when the window has done the work.

#include <cstdint>
#include <string>

#include "fetchwise/engine/CopyJob.h"

namespace lan::fetchwise {

// Read from the window every time the engine needs them, so a change shows at the next file.
struct PartSettings {
  bool copyByParts = false;
  bool reget = false;
  uint32_t header = 1024;
  uint32_t partNumber = 1;
  uint32_t partSize = 104857600;
};

class CopyHost {
 public:
  virtual ~CopyHost() = default;
  // A text beginning with "\r\n" goes below the log; any other replaces its last, unfinished line.
  virtual void LogMessage(const std::string& text) = 0;
  virtual void UpdateProgress(const CopyJob& job) = 0;
  virtual PartSettings CurrentPartSettings() = 0;
  // A job ended without Abort: the window returns to idle and comes to the front.
  virtual void JobEnded() = 0;
};

}  // namespace lan::fetchwise
