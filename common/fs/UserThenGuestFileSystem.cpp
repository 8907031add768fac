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

void UserThenGuestFileSystem::AskWhenRefused(FileSystem& asAsked, Remember remember, CredentialsAsker& asker) {
  asAsked_ = &asAsked;
  remember_ = std::move(remember);
  asker_ = &asker;
}

bool UserThenGuestFileSystem::GuestFor(const std::string& path) {
  return IdentityFor(ShareKey(path)) == Identity::Guest;
}

UserThenGuestFileSystem::Identity UserThenGuestFileSystem::IdentityFor(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = shares_.find(key);
  return found == shares_.end() ? Identity::User : found->second;
}

void UserThenGuestFileSystem::Note(const std::string& key, Identity identity) {
  std::lock_guard lock(mutex_);
  shares_[key] = identity;
}

bool UserThenGuestFileSystem::AskedFor(const std::string& path) {
  const std::optional<NetworkPath> net = ParseNetworkPath(path);
  if (!net || asker_ == nullptr) return false;
  const std::string server = ToLowerUtf8(net->host);
  // A second copy thread that meets the same server waits for the first one's answer.
  std::lock_guard lock(askMutex_);
  if (const auto found = answered_.find(server); found != answered_.end()) return found->second;
  std::optional<SmbCredentials> answer = asker_->Ask(net->host, net->share);
  const bool given = answer.has_value();
  if (given) remember_(net->host, *answer);
  answered_[server] = given;
  return given;
}

template <class Call>
auto UserThenGuestFileSystem::Either(const std::string& path, Call call) {
  const std::string key = ShareKey(path);
  if (!key.empty()) {
    switch (IdentityFor(key)) {
      case Identity::Guest: return call(asGuest_);
      case Identity::Asked: return call(*asAsked_);
      case Identity::User: break;
    }
  }
  auto result = call(asUser_);
  if (key.empty() || !Refused(ErrorOf(result))) return result;
  auto asGuest = call(asGuest_);
  if (!Refused(ErrorOf(asGuest))) {
    Note(key, Identity::Guest);
    return asGuest;
  }
  if (asAsked_ == nullptr || !AskedFor(path)) return asGuest;
  auto asAsked = call(*asAsked_);
  if (!Refused(ErrorOf(asAsked))) Note(key, Identity::Asked);
  return asAsked;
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
