#pragma once
// The network copier's engine: one job from its first log line to its summary. Every source is
// looked up (retrying within the reconnect limit), folders are listed completely first, and
// each file is copied in chunks that resume behind whatever the destination already holds.

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/clock/Clock.h"
#include "common/fs/FileSystem.h"
#include "fetchwise/engine/ChunkChecker.h"
#include "common/fs/ChunkReader.h"
#include "fetchwise/engine/CopyHost.h"
#include "fetchwise/engine/CopyJob.h"

namespace lan::fetchwise {

class CopyEngine {
 public:
  CopyEngine(CopyJob& job, CopyHost& host, FileSystem& fs, Clock& clock);

  // The copy thread's body. Returns the last source's flags; the job's jobFlags has them all.
  int CopyThreadMain();

  // Parts of the job, public for the tests.
  struct Totals {
    int64_t* totalBytes = nullptr;
    int* fileCount = nullptr;
    int* folderCount = nullptr;
  };
  int ScanFolder(CopyEntry& entry, const std::string& path, Totals totals);
  int CopyTree(const CopyEntry& entry, const std::string& sourceFolder,
               const std::string& destinationParent);
  int CopyOneFile(const CopyEntry& entry, const std::string& source,
                  const std::string& destinationFolder);
  int CopyPart(const CopyEntry& entry, const std::string& source,
               const std::string& destinationFolder);

  // Children order: folders first, then by extension, then by name, all byte by byte.
  static void SortChildren(std::vector<std::unique_ptr<CopyEntry>>& children);

 private:
  struct OpenSource {
    std::unique_ptr<File> file;
    std::unique_ptr<ChunkReader> ahead;  // reads the next chunk while the last is written
    int64_t position = 0;
    bool atEnd = false;
  };

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Seconds for a "%d" of the log: a reconnect limit near 2^32 shows as the most an int holds.
  static int SecondsLeft(int64_t seconds) {
    return static_cast<int>(std::clamp<int64_t>(seconds, INT_MIN, INT_MAX));
  }
  int64_t NowSeconds() const { return clock_.MonotonicMs() / 1000; }
  void PauseBeforeRetry();

  std::optional<CopyEntry> LookUpSource(const std::string& source, const std::string& name,
                                        int& lastError);
  // The name a source gets at the destination: its last part, percent escapes decoded.
  static std::string RootNameOf(const std::string& source);
  // Creates the destination folder and its missing parents (never a share or a host); an
  // errno-style code when that fails or the path is not a folder.
  int CreateDestinationFolder(const std::string& folder);
  // True (and says so) when writing `destinationPath` would write the source file itself.
  bool IsOwnSource(const std::string& source, const std::string& destinationPath);
  // True (and says so) when a folder copied to `destinationFolder` would write into its own
  // tree, or the tree it lies in.
  bool OverlapsOwnSource(const std::string& source, const std::string& destinationFolder);
  // Whether the walk may enter this folder: each real folder once, and without an identity
  // not deeper than a bound. Says what it passes over.
  bool EnterFolderOnce(const std::string& path);
  // Opens the source within the reconnect limit; nothing when the limit ran out or on Abort.
  std::unique_ptr<File> ConnectSource(const std::string& source);
  // Reads, checks and writes one chunk; `bytes` and `handled` tell what went to the destination
  // (for the CRC).
  int CopyChunk(const CopyEntry& entry, OpenSource& source, File& destination, int64_t maxLength,
                const unsigned char*& bytes, size_t& handled);
  // Ends the read-ahead of a source, without waiting for a hung read after an Abort.
  void ReleaseSource(OpenSource& source);
  void ShowFileProgress(const CopyEntry& entry, int64_t base, int64_t length);
  bool IsSafeName(const std::string& name) const;
  std::string JoinSource(const std::string& folder, const std::string& name) const;

  CopyJob& job_;
  CopyHost& host_;
  FileSystem& fs_;
  Clock& clock_;
  std::vector<unsigned char> buffer_;
  std::unique_ptr<ChunkChecker> checker_;
  bool networkSource_ = false;
  int refusedNames_ = 0;  // entries of the current source whose names cannot be used
  std::set<std::pair<uint64_t, uint64_t>> enteredFolders_;  // device and inode, per source
  int scanDepth_ = 0;
  int lastListingError_ = 0;
};

}  // namespace lan::fetchwise
