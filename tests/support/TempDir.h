#pragma once

#include <string>

namespace lan::test {

// A fresh local folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes a local file (creating its folders) and reads one back.
void WriteLocalFile(const std::string& path, const std::string& content);
std::string ReadLocalFile(const std::string& path);

}  // namespace lan::test
