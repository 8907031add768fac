#include "common/fs/SmbCredentials.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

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
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read the credentials file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0) {
    error = "the credentials file " + path + " may be read by others; allow its owner only (chmod 600)";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the credentials file " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  SmbCredentials c = ParseCredentialsText(text.str());
  if (c.user.empty()) {
    error = "the credentials file " + path + " names no username";
    return std::nullopt;
  }
  return c;
}

}  // namespace lan
