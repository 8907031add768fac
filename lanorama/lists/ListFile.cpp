#include "lanorama/lists/ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace lan::lanorama {
namespace {

constexpr int kTemporaryTries = 20;
// Bytes of the target's name kept in the temporary's, so that its name stays within 255 bytes.
constexpr size_t kNameKept = 200;

std::string ErrorText(int error) { return std::generic_category().message(error); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first bytes of a name, never part of a UTF-8 character.
std::string Cut(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Why the target cannot be replaced; empty when it can. `existing` tells whether there is a
// regular file (whose status is then in `status`).
std::string Check(const std::string& path, bool& existing, struct stat& status) {
  existing = false;
  if (NameOf(path).empty()) return "it names a folder, not a file";
  if (lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) return {};  // the link itself is replaced
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file (a pipe, a device or a socket)";
    // A file the user may not write is not replaced behind its back.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return ErrorText(errno);
    existing = true;
  } else if (errno != ENOENT) {
    return ErrorText(errno);
  }
  const std::string folder = FolderOf(path);
  struct stat folderStatus {};
  if (stat(folder.c_str(), &folderStatus) != 0) return ErrorText(errno);
  if (!S_ISDIR(folderStatus.st_mode)) return ErrorText(ENOTDIR);
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrorText(errno);
  return {};
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string ListTargetProblem(const std::string& path) {
  bool existing = false;
  struct stat status {};
  return Check(path, existing, status);
}

std::string WriteListFile(const std::string& path, std::string_view bytes) {
  bool existing = false;
  struct stat status {};
  if (std::string problem = Check(path, existing, status); !problem.empty()) return problem;

  // A new file of our own beside the target: never one that someone else made or linked there.
  const std::string stem = FolderOf(path) + "/." + Cut(NameOf(path), kNameKept) + ".";
  std::mt19937 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  for (int i = 0; i < kTemporaryTries && fd < 0; ++i) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    temporary = stem + tag + ".part";
    // The mode of any new file (what the umask leaves of 0666).
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return ErrorText(errno);
  }
  if (fd < 0) return ErrorText(EEXIST);

  int error = 0;
  // A replaced file's permissions stay: a list kept private stays private.
  if (existing && fchmod(fd, status.st_mode & 0777) != 0) error = errno;
  if (error == 0) WriteAll(fd, bytes, error);
  // Only a list that is on the disk whole takes the target's place.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return ErrorText(error);
  }
  // The move itself on the disk too, where the folder lets us.
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

}  // namespace lan::lanorama
