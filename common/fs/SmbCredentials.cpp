#include "common/fs/SmbCredentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/text/Text.h"

namespace lan {
namespace {

// Three short lines; anything far longer is not one.
constexpr size_t kMaxCredentialsFileSize = 64 * 1024;

}  // namespace

void ServerCredentials::Set(const std::string& server, SmbCredentials credentials) {
  std::lock_guard lock(mutex_);
  byServer_[ToLowerUtf8(server)] = std::move(credentials);
}

std::optional<SmbCredentials> ServerCredentials::CredentialsFor(const std::string& server,
                                                                const std::string&) {
  std::lock_guard lock(mutex_);
  auto it = byServer_.find(ToLowerUtf8(server));
  if (it == byServer_.end()) return std::nullopt;
  return it->second;
}

SmbCredentials ParseCredentialsText(const std::string& text) {
  auto trim = [](std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
  };
  SmbCredentials c;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    const std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    if (key == "username") c.user = value;
    else if (key == "password") c.password = value;
    else if (key == "domain") c.workgroup = value;
  }
  return c;
}

std::string CredentialsFileText(const SmbCredentials& c) {
  std::string text = "username = " + c.user + "\npassword = " + c.password + "\n";
  if (!c.workgroup.empty()) text += "domain = " + c.workgroup + "\n";
  return text;
}

std::optional<SmbCredentials> LoadCredentialsFile(const std::string& path, std::string& error) {
  const std::string what = "the credentials file " + path;
  // Not through a link (someone else's file could be named by it), and without waiting on a
  // FIFO that nobody writes: the checks below are on what was opened, so nothing can be
  // swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP ? what + " is a symbolic link; name the file itself"
                           : "cannot read " + what + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + what + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = what + " is not a regular file";
    return std::nullopt;
  }
  if (st.st_uid != ::geteuid()) {
    error = what + " belongs to another user; use a file of your own";
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0) {
    error = what + " may be read or changed by others; allow its owner only (chmod 600)";
    return std::nullopt;
  }
  if (static_cast<size_t>(st.st_size) > kMaxCredentialsFileSize) {
    error = what + " is too long to be a credentials file";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxCredentialsFileSize) {
      error = n < 0 ? "cannot read " + what + ": " + std::strerror(errno) : what + " is too long to be a credentials file";
      explicit_bzero(buffer, sizeof buffer);
      explicit_bzero(text.data(), text.size());
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  explicit_bzero(buffer, sizeof buffer);
  SmbCredentials c = ParseCredentialsText(text);
  explicit_bzero(text.data(), text.size());
  if (c.user.empty()) {
    error = what + " names no username";
    return std::nullopt;
  }
  return c;
}

}  // namespace lan
