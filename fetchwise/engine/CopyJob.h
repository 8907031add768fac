#pragma once
// The copy job that the window (or the console) and the copy thread share.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan::fetchwise {

// Result flags of every copy routine, combined with bitwise or; 0 is success.
enum : int {
  RESULT_READ_ERROR = 2,       // source unreadable or unreachable
  RESULT_WRITE_ERROR = 4,      // destination failed to open or to take the data
  RESULT_SCAN_INCOMPLETE = 8,  // a folder listing ended in an error (or held a refused name)
  RESULT_CHUNK_SKIPPED = 16,   // a chunk was replaced by zeros
};

constexpr uint32_t kDefaultBufferSize = 1048576;
constexpr uint32_t kCheckBufferSize = 10485760;
constexpr uint32_t kDefaultReconnectLimit = 300;

// One listed file or folder, owning its children.
struct CopyEntry {
  uint32_t attributes = 0;
  FileTimes times;
  int64_t size = 0;
  std::string name;
  std::vector<std::unique_ptr<CopyEntry>> children;

  bool isFolder() const { return (attributes & ATTR_DIRECTORY) != 0; }
};

struct CopyJob {
  // Copied from the window at Start.
  uint32_t bufferSize = kDefaultBufferSize;
  uint32_t reconnectLimit = kDefaultReconnectLimit;  // seconds
  bool checkAfterCopy = false;
  uint32_t checkCycles = 1;
  bool skipUnreadable = false;
  // Re-read the source and the destination whole after each file (also one already there by
  // its length) and compare their CRC-32.
  bool verify = false;
  std::string destination;  // empty: the current folder

  std::atomic<bool> running{false};
  std::atomic<bool> threadFinished{true};

  std::vector<std::string> sources;
  // The folder each source goes into, where it is not `destination` (a retry of files that lie
  // deep in an earlier source's tree); empty or missing: `destination`.
  std::vector<std::string> destinations;

  // What the job did not copy, and why: what a retry queues. Written by the copy thread, read
  // once it has finished.
  struct NotCopied {
    std::string source;
    std::string destinationFolder;
    std::string why;
  };
  std::vector<NotCopied> notCopied;

  // Progress of the current source, read by the window.
  std::string currentSource;
  int fileIndex = 0;
  int fileCount = 0;
  int folderCount = 0;
  int64_t totalBytes = 0;
  int64_t bytesDone = 0;
  int filePerMille = 0;
  int64_t fileBytes = 0;  // of the current file (or piece), out of fileSize
  int64_t fileSize = 0;

  uint32_t crcRegister = 0xFFFFFFFFu;
  int errorsCounter = 0;  // disagreements found by the checks in the current source
  int skippedChunks = 0;  // over the whole job

  // Every source's flags, or-ed: what a script is told at the end.
  int jobFlags = 0;
};

}  // namespace lan::fetchwise
