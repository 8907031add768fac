#pragma once
// Credentials files that every reader of them must refuse (the programs' --credentials, the
// stored file), each with a piece of the reason given. `make` writes one at `at`, holding
// `text` where it holds anything; a refusal must never show what the file holds.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lan::test {

struct RefusedCredentialsFile {
  const char* what;
  std::function<bool(const std::string& at, const std::string& text)> make;  // false: not made
  const char* reason;
};

inline std::vector<RefusedCredentialsFile> RefusedCredentialsFiles() {
  auto file = [](mode_t mode, size_t padding = 0) {
    return [=](const std::string& at, const std::string& text) {
      std::ofstream(at, std::ios::binary) << text << std::string(padding, '#');
      return ::chmod(at.c_str(), mode) == 0;
    };
  };
  return {
      {"others may read", file(0604), "chmod 600"},
      {"group and others may read", file(0644), "chmod 600"},
      {"group may read", file(0640), "chmod 600"},
      {"group may write", file(0660), "chmod 600"},
      {"others may write", file(0602), "chmod 600"},
      {"a link to an own 0600 file",
       [=](const std::string& at, const std::string& text) {
         return file(0600)(at + ".own", text) && ::symlink((at + ".own").c_str(), at.c_str()) == 0;
       },
       "symbolic link"},
      {"a link to nothing",
       [](const std::string& at, const std::string&) { return ::symlink((at + ".none").c_str(), at.c_str()) == 0; },
       "symbolic link"},
      {"a folder", [](const std::string& at, const std::string&) { return std::filesystem::create_directory(at); },
       "not a regular file"},
      {"a FIFO no one writes",
       [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600) == 0; },
       "not a regular file"},
      {"far too long", file(0600, 200'000), "too long"},
  };
}

}  // namespace lan::test
