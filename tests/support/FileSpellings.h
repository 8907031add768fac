#pragma once
// Every way the tests know of naming one existing file: the spellings that must all be taken for
// that file (a copy refusing to write its own source, the same-file check). Each names the file
// `folder/name`; the links and the folder they go through are made beside it.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lan::test {

struct FileSpelling {
  std::string what;
  std::string path;
};

inline std::vector<FileSpelling> SpellingsOf(const std::string& folder, const std::string& name) {
  const std::string file = folder + "/" + name;
  const std::string base = std::filesystem::path(folder).filename().string();
  ::mkdir((folder + "/sub").c_str(), 0700);
  ::link(file.c_str(), (folder + "/hard-" + name).c_str());
  ::symlink(file.c_str(), (folder + "/soft-" + name).c_str());
  ::symlink(folder.c_str(), (folder + "/again").c_str());
  return {
      {"itself", file},
      {"with /./", folder + "/./" + name},
      {"with //", folder + "//" + name},
      {"through a folder and ..", folder + "/sub/../" + name},
      {"through a folder not there and ..", folder + "/new/../" + name},
      {"relative to the current folder", std::filesystem::relative(file).string()},
      {"a hard link", folder + "/hard-" + name},
      {"a symbolic link", folder + "/soft-" + name},
      {"through a link to its folder", folder + "/again/" + name},
      {"through a link to its folder and ..", folder + "/again/../" + base + "/" + name},
  };
}

}  // namespace lan::test
