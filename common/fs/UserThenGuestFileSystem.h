#pragma once
// Network paths as the user first, then as guest: a share that refuses the user's credentials
// is asked again as guest, and is then reached as guest for the rest of the run. Where a window
// can ask, a share that refuses both makes it ask the user once per server for credentials,
// which then reach that server's shares that refuse the other two. A share that refuses all
// gives the refusal (EACCES), which the copy reports as a connection failure.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "common/fs/CredentialsAsker.h"
#include "common/fs/FileSystem.h"
#include "common/fs/SmbCredentials.h"

namespace lan {

class UserThenGuestFileSystem final : public FileSystem {
 public:
  UserThenGuestFileSystem(FileSystem& asUser, FileSystem& asGuest)
      : asUser_(asUser), asGuest_(asGuest) {}

  // Where the user can be asked: `asker` is asked once per server, `remember` hands an answer
  // on, and `asAsked` then reaches the server with it.
  using Remember = std::function<void(const std::string& server, const SmbCredentials& answer)>;
  void AskWhenRefused(FileSystem& asAsked, Remember remember, CredentialsAsker& asker);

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
  enum class Identity { User, Guest, Asked };
  template <class Call>
  auto Either(const std::string& path, Call call);
  Identity IdentityFor(const std::string& key);
  void Note(const std::string& key, Identity identity);
  // Whether the user gave credentials for the server of `path`, asking only the first time.
  bool AskedFor(const std::string& path);

  FileSystem& asUser_;
  FileSystem& asGuest_;
  FileSystem* asAsked_ = nullptr;
  Remember remember_;
  CredentialsAsker* asker_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, Identity> shares_;  // "host/share", case-folded: who got in
  std::mutex askMutex_;                     // one question at a time
  std::map<std::string, bool> answered_;    // case-folded server: whether credentials were given
};

}  // namespace lan
