#pragma once
// Several listing helpers for one host, so that a walk can keep several folder listings in
// flight: each helper answers one request at a time, and round trips, not the helper, set the
// pace of a walk. Helpers after the first start only when every running one is busy.
//
// A host lost by one helper (it stopped answering, refused the connection, the helper died) is
// lost for all: every later request fails at once with that error, so a lost host still costs
// one time-out, not one per helper or folder.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/net/SmbLister.h"

namespace lan {

class SmbListerPool final : public FileSystem {
 public:
  using Starter = std::function<std::unique_ptr<SmbLister>()>;

  // `first` serves from the start; `start` makes another helper like it (same identity, same
  // host address), up to `most` in all. `stop` (may be null) ends a wait for a free helper.
  SmbListerPool(std::unique_ptr<SmbLister> first, Starter start, int most, const std::atomic<bool>* stop);
  ~SmbListerPool() override;

  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  FsResult<std::unique_ptr<File>> Open(const std::string&, OpenMode) override { return {nullptr, ENOSYS}; }
  int CreateFolder(const std::string&) override { return ENOSYS; }
  int SetTimes(const std::string&, const FileTimes&) override { return ENOSYS; }
  int SetReadOnly(const std::string&, bool) override { return ENOSYS; }
  int Remove(const std::string&) override { return ENOSYS; }
  int ListingsAtOnce() const override { return most_; }

  // The error that lost the host, 0 while it serves.
  int lostError() const;

 private:
  // A free helper, started if need be; null with `error` set when none can be had.
  SmbLister* Acquire(int& error);
  void Release(SmbLister* lister);

  Starter start_;
  int most_;
  const std::atomic<bool>* stop_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<SmbLister>> all_;
  std::vector<SmbLister*> idle_;
  int starting_ = 0;
  int lost_ = 0;
};

}  // namespace lan
