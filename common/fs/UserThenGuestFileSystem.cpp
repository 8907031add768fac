#include "common/fs/UserThenGuestFileSystem.h"

#include <cerrno>

#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan {

namespace {

std::string ShareKey(const std::string& path) {
  const std::optional<NetworkPath> net = ParseNetworkPath(path);
  if (!net) return {};
  return ToLowerUtf8(net->host) + "/" + ToLowerUtf8(net->share);
}

bool Refused(int error) { return error == EACCES || error == EPERM; }

int ErrorOf(int rc) { return rc; }
template <class T>
int ErrorOf(const FsResult<T>& r) { return r.error; }

}  // namespace

bool UserThenGuestFileSystem::GuestFor(const std::string& path) {
  std::lock_guard lock(mutex_);
  return guestShares_.count(ShareKey(path)) != 0;
}

template <class Call>
auto UserThenGuestFileSystem::Either(const std::string& path, Call call) {
  const std::string key = ShareKey(path);
  if (!key.empty() && GuestFor(path)) return call(asGuest_);
  auto result = call(asUser_);
  if (key.empty() || !Refused(ErrorOf(result))) return result;
  auto asGuest = call(asGuest_);
  if (!Refused(ErrorOf(asGuest))) {
    std::lock_guard lock(mutex_);
    guestShares_.insert(key);
  }
  return asGuest;
}

FsResult<std::unique_ptr<File>> UserThenGuestFileSystem::Open(const std::string& path, OpenMode mode) {
  return Either(path, [&](FileSystem& fs) { return fs.Open(path, mode); });
}

FsResult<FileStatus> UserThenGuestFileSystem::Status(const std::string& path) {
  return Either(path, [&](FileSystem& fs) { return fs.Status(path); });
}

FsResult<std::unique_ptr<DirectoryListing>> UserThenGuestFileSystem::List(const std::string& folder) {
  return Either(folder, [&](FileSystem& fs) { return fs.List(folder); });
}

int UserThenGuestFileSystem::CreateFolder(const std::string& path) {
  return Either(path, [&](FileSystem& fs) { return fs.CreateFolder(path); });
}

int UserThenGuestFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  return Either(path, [&](FileSystem& fs) { return fs.SetTimes(path, times); });
}

int UserThenGuestFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  return Either(path, [&](FileSystem& fs) { return fs.SetReadOnly(path, readOnly); });
}

int UserThenGuestFileSystem::Remove(const std::string& path) {
  return Either(path, [&](FileSystem& fs) { return fs.Remove(path); });
}

}  // namespace lan
