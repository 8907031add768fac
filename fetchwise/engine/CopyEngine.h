#pragma once
// The network copier's engine: one job from its first log line to its summary. Every source is
// looked up (retrying within the reconnect limit), folders are listed completely first, and
// each file is copied in chunks that resume behind whatever the destination already holds.

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <functional>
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
  // Re-reads the source and the copy whole and compares their CRC-32; a copy that differs, or
  // that cannot be read to the end, is named among the files not copied. Abort ends it at once.
  void VerifyCopy(const CopyEntry& entry, const std::string& source,
                  const std::string& destinationPath);

  // Children order: folders first, then by extension, then by name, all byte by byte.
  static void SortChildren(std::vector<std::unique_ptr<CopyEntry>>& children);

 private:
  struct OpenSource {
    std::unique_ptr<File> file;
    std::unique_ptr<ChunkReader> ahead;  // reads the next chunk while the last is written
    int64_t position = 0;
    bool atEnd = false;
  };

  // Byte ranges of a destination that were written as zeros.
  struct Range {
    int64_t offset = 0;
    int64_t length = 0;
  };

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Seconds for a "%d" of the log: a reconnect limit near 2^32 shows as the most an int holds.
  static int SecondsLeft(int64_t seconds) {
    return static_cast<int>(std::clamp<int64_t>(seconds, INT_MIN, INT_MAX));
  }
  int64_t NowSeconds() const { return clock_.MonotonicMs() / 1000; }
  // Waits `ms` (less when the job is aborted), calling `tick` at every new second so that a
  // countdown on the status line keeps moving.
  void PauseBeforeRetry(int64_t ms, const std::function<void()>& tick);
  static int64_t NextRetryPause(int64_t pause);
  int64_t RetryWait(int64_t pause, int64_t deadlineSeconds) const;

  std::optional<CopyEntry> LookUpSource(const std::string& source, const std::string& name,
                                        int& lastError);
  // The name a source gets at the destination: its last part, percent escapes decoded.
  static std::string RootNameOf(const std::string& source);
  // Creates the destination folder and its missing parents (never a share or a host); an
  // errno-style code when that fails or the path is not a folder.
  int CreateDestinationFolder(const std::string& folder);
  // Refuses (and says so) a destination that is the source. `replaces`: the copy would empty
  // or append to a destination as long as the source, so one that cannot be told from the
  // source is refused too; a whole-file copy leaves such a destination alone ("allready exist").
  bool IsOwnSource(const std::string& source, const std::string& destinationPath, bool replaces = false);
  // True (and says so) when a folder copied to `destinationFolder` would write into its own
  // tree, or the tree it lies in.
  bool OverlapsOwnSource(const std::string& source, const std::string& destinationFolder);
  // Whether the walk may enter this folder: each real folder once, and without an identity
  // not deeper than a bound. Says what it passes over.
  bool EnterFolderOnce(const std::string& path);
  // Opens the source within the reconnect limit; nothing when the limit ran out, on Abort, or
  // at once on an error that waiting does not cure (then `permanentError` holds it).
  std::unique_ptr<File> ConnectSource(const std::string& source, int& permanentError);
  // Opens a destination file for writing; says why in the log when it cannot. Nothing then, and
  // `result` holds the flags (a refusal that concerns this file alone goes to FileFailed).
  std::unique_ptr<File> OpenDestination(const std::string& path, OpenMode mode,
                                        const std::string& source, int& result);
  // A file that failed on its own: the walk goes on, the source's summary names it.
  void FileFailed(const std::string& source, int flags, const char* why);
  // What a whole read of a file gave: its CRC-32 and length, or why it stopped.
  struct WholeRead {
    uint32_t crc = 0;
    int64_t length = 0;
    int error = 0;
    bool stopped = false;  // aborted
  };
  WholeRead ReadWhole(std::unique_ptr<File> file, const std::string& name, const char* what,
                      int64_t expected);
  // Whether the open destination is still the file the path names (not deleted or replaced);
  // says so when it is not.
  bool StillAtItsPath(File& destination, const std::string& path, const std::string& source);
  // Re-reads the ranges a previous run wrote as zeros; what cannot be read yet stays in
  // `ranges`.
  int RepairSkipped(const CopyEntry& entry, OpenSource& source, File& destination,
                    std::vector<Range>& ranges);
  static std::string SkipMapPathOf(const std::string& destinationPath);
  // The ranges of the map this copier wrote for `name`; nothing where there is none, or where
  // the file of that name is not such a map.
  std::optional<std::vector<Range>> ReadSkipMap(const std::string& mapPath, const std::string& name);
  int AddToSkipMap(const std::string& mapPath, const std::string& name, Range range);
  int WriteSkipMap(const std::string& mapPath, const std::string& name,
                   const std::vector<Range>& ranges);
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
  // Per source: the files that failed alone (the walk went on past them) and their flags.
  std::vector<std::string> notCopied_;
  int fileOnlyFlags_ = 0;
  std::string fileDestinationFolder_;  // of the file being copied, for the job's list
  bool partSizeRefused_ = false;  // copy by parts with a piece of 0 bytes
  // The skip map of the whole-file copy in progress; empty for part copies.
  std::string skipMapPath_;
};

}  // namespace lan::fetchwise
