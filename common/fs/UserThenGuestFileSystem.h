#pragma once
// Network paths as the user first, then as guest: a share that refuses the user's credentials
// is asked again as guest, and is then reached as guest for the rest of the run. A share that
// refuses both gives the refusal (EACCES), which the copy reports as a connection failure.

#include <mutex>
#include <set>
#include <string>

#include "common/fs/FileSystem.h"

namespace lan {

class UserThenGuestFileSystem final : public FileSystem {
 public:
  UserThenGuestFileSystem(FileSystem& asUser, FileSystem& asGuest)
      : asUser_(asUser), asGuest_(asGuest) {}

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  int CreateFolder(const std::string& path) override;
  int SetTimes(const std::string& path, const FileTimes& times) override;
  int SetReadOnly(const std::string& path, bool readOnly) override;
  int Remove(const std::string& path) override;

  // Whether the share of `path` is reached as guest now.
  bool GuestFor(const std::string& path);

 private:
  template <class Call>
  auto Either(const std::string& path, Call call);

  FileSystem& asUser_;
  FileSystem& asGuest_;
  std::mutex mutex_;
  std::set<std::string> guestShares_;  // "host/share", case-folded
};

}  // namespace lan
