#pragma once
// A file system that passes everything to another one, except the faults a test scripts:
// failing opens, failing or altered reads, short reads, a full disk, a listing that breaks.
// Each fault names one path (exactly as the engine passes it) or, with an empty path, every path.

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock/Clock.h"
#include "common/fs/FileSystem.h"

namespace lan {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}
  // Waits (a few seconds at most) for the files it opened to be gone: a reader left behind on a
  // hung read may still be using this file system when its test ends.
  ~FaultyFileSystem() override;

  // The next `times` opens fail.
  void FailOpen(const std::string& path, int times, int error = ENOENT);
  // Opens fail while clock.MonotonicMs() < untilMs.
  void FailOpenUntil(const std::string& path, const Clock& clock, int64_t untilMs,
                     int error = ENOENT);
  // A read that reaches byte `offset` or beyond fails, once or every time.
  void FailReadAt(const std::string& path, int64_t offset, bool repeatedly, int error = EIO);
  // The first `readings` reads that cover byte `offset` return it altered: the same way each
  // time, or (varying) differently on every reading.
  void AlterReadAt(const std::string& path, int64_t offset, int readings, bool varying = false);
  // Every read returns at most `maxBytes`.
  void ShortReads(const std::string& path, size_t maxBytes);
  // Writes fail with ENOSPC once `bytes` have been written (all files of the path together).
  void FailWriteAfter(const std::string& path, int64_t bytes, int error = ENOSPC);
  // A listing gives `entries` entries, then fails.
  void FailListingAfter(const std::string& path, int entries, int error = EIO);
  // A read that reaches byte `offset` or beyond does not return (a silent server) until
  // ReleaseHungReads; then it reads as usual.
  void HangReadAt(const std::string& path, int64_t offset);
  void ReleaseHungReads();
  int HungReads();  // reads waiting now
  void ClearFaults();

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  FsResult<FileStatus> Status(const std::string& path) override { return inner_.Status(path); }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  int CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
  int SetTimes(const std::string& path, const FileTimes& times) override {
    return inner_.SetTimes(path, times);
  }
  int SetReadOnly(const std::string& path, bool readOnly) override {
    return inner_.SetReadOnly(path, readOnly);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }

  // Used by the wrapped files and listings.
  struct ReadPlan {
    size_t count = 0;   // bytes to ask the inner file for
    int error = 0;      // fail instead of reading
    bool hang = false;  // wait for ReleaseHungReads first
    std::vector<std::pair<int64_t, unsigned char>> alter;  // offset, value to xor in
  };
  ReadPlan PlanRead(const std::string& path, int64_t position, size_t count);
  // How many of `count` bytes may be written, and the error once the disk is "full".
  std::pair<size_t, int> PlanWrite(const std::string& path, size_t count);
  std::pair<int, int> ListingLimit(const std::string& path);  // entries (-1: none), error
  void WaitWhileHung();

 private:
  enum class Kind { OpenTimes, OpenUntil, ReadFail, ReadAlter, ShortRead, WriteFull, ListFail,
                    ReadHang };
  struct Fault {
    Kind kind;
    std::string path;
    int error = 0;
    int64_t count = 0;      // opens left, readings left, entries, bytes left, max bytes
    int64_t offset = 0;
    bool repeatedly = false;  // read failures: every time; alterations: a new value each time
    int64_t done = 0;         // alterations made so far
    const Clock* clock = nullptr;
    int64_t untilMs = 0;
  };
  static bool Matches(const Fault& f, const std::string& path) {
    return f.path.empty() || f.path == path;
  }
  void Add(Fault f);

  FileSystem& inner_;
  std::mutex mutex_;
  std::vector<Fault> faults_;
  std::condition_variable released_;
  bool hangsReleased_ = false;
  int hungReads_ = 0;
  int openFiles_ = 0;  // FaultyFiles not yet destroyed
  std::condition_variable filesGone_;

 public:
  // Kept by each file it hands out (FaultyFileSystem.cpp).
  void FileOpened();
  void FileGone();
};

}  // namespace lan
