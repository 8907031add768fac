#include "common/fs/SmbCredentials.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/text/Text.h"

namespace lan {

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

std::optional<SmbCredentials> LoadCredentialsFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read the credentials file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0) {
    error = "the credentials file " + path + " may be read by others; allow its owner only (chmod 600)";
    return std::nullopt;
  }
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the credentials file " + path;
    return std::nullopt;
  }
  SmbCredentials c;
  std::string line;
  auto trim = [](std::string s) {
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    if (key == "username") c.user = value;
    else if (key == "password") c.password = value;
    else if (key == "domain") c.workgroup = value;
  }
  if (c.user.empty()) {
    error = "the credentials file " + path + " names no username";
    return std::nullopt;
  }
  return c;
}

}  // namespace lan
