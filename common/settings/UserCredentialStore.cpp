#include "common/settings/UserCredentialStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/settings/SecretServiceKeyring.h"

namespace lan {
namespace {

constexpr const char* kKeyringPlace = "the desktop keyring";

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;  // a relative one is to be ignored
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw != nullptr ? pw->pw_dir : "/";
  }
  return std::string(home) + "/.config";
}

std::string Folder() { return ConfigFolder() + "/lansuite"; }

bool MakeFolder(const std::string& path, mode_t mode, std::string& error) {
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  if (errno == ENOENT) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && MakeFolder(path.substr(0, slash), 0700, error) &&
        (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)) {
      return true;
    }
  }
  if (error.empty()) error = "cannot make the folder " + path + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file is written beside its place and renamed over it: a reader sees the old or the new
// one whole. mkstemp makes it 0600 from the start, so no one else can open it meanwhile.
bool WriteFile(const SmbCredentials& c, std::string& error) {
  const std::string folder = Folder();
  if (!MakeFolder(folder, 0700, error)) return false;
  const std::string path = UserCredentialsFilePath();
  std::string temporary = folder + "/.smb-credentials.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write in " + folder + ": " + std::strerror(errno);
    return false;
  }
  std::string text = CredentialsFileText(c);
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  explicit_bzero(text.data(), text.size());
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(writeErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the rename itself survives a crash
    ::close(dir);
  }
  return true;
}

std::optional<SmbCredentials> ReadFile(std::string& error) {
  const std::string path = UserCredentialsFilePath();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;  // none stored
  // The same rule as for a file given with --credentials, checked on the opened file.
  return LoadCredentialsFile(path, error);
}

bool RemoveFile(std::string& error) {
  const std::string path = UserCredentialsFilePath();
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = "cannot remove " + path + ": " + std::strerror(errno);
  return false;
}

bool HasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool HasOuterBlank(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !s.empty() && (blank(s.front()) || blank(s.back()));
}

std::optional<SmbCredentials> Load(std::string& error, std::string* place) {
  error.clear();
  SecretServiceKeyring keyring;
  std::optional<SmbCredentials> found;
  std::string why;
  if (keyring.Lookup(found, why) == SecretServiceKeyring::Status::Ok && found) {
    if (place != nullptr) *place = kKeyringPlace;
    return found;
  }
  found = ReadFile(error);
  if (found && place != nullptr) *place = UserCredentialsFilePath();
  return found;
}

}  // namespace

std::string UserCredentialsFilePath() { return Folder() + "/smb-credentials"; }

std::optional<SmbCredentials> LoadUserCredentials(std::string& error, std::string* place) {
  return Load(error, place);
}

std::string UserCredentialsPlace() {
  std::string error;
  std::string place;
  Load(error, &place);
  return place;
}

bool SaveUserCredentials(const SmbCredentials& credentials, std::string& error) {
  error = CredentialsRefusal(credentials);
  if (!error.empty()) return false;
  SecretServiceKeyring keyring;
  std::string why;
  if (keyring.Store(credentials, why) == SecretServiceKeyring::Status::Ok) {
    return RemoveFile(error);  // no second, older copy left behind
  }
  return WriteFile(credentials, error);
}

bool ForgetUserCredentials(std::string& error) {
  error.clear();
  SecretServiceKeyring keyring;
  std::string why;
  const auto status = keyring.Clear(why);
  const bool fileGone = RemoveFile(error);
  if (status == SecretServiceKeyring::Status::Locked || status == SecretServiceKeyring::Status::Failed) {
    if (!error.empty()) error += "; ";
    error += "the desktop keyring kept its entry: " + why;
    return false;
  }
  return fileGone;
}

std::string CredentialsRefusal(const SmbCredentials& c) {
  if (c.user.empty()) return "a user name is needed";
  struct Field {
    const char* name;
    const std::string& value;
  };
  for (const Field& f : {Field{"user name", c.user}, Field{"domain", c.workgroup}, Field{"password", c.password}}) {
    if (HasLineBreakOrNul(f.value)) return std::string("the ") + f.name + " holds a line break, which cannot be kept";
    if (HasOuterBlank(f.value)) {
      return std::string("the ") + f.name + " begins or ends with a blank, which cannot be kept";
    }
  }
  return {};
}

}  // namespace lan
