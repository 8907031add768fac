#include "common/fs/SameFile.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan {
namespace {

// Splits on '/' (and '\\' for network paths), drops empty parts and ".", takes ".." back.
std::vector<std::string> Components(std::string_view text, bool backslashToo) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : text) {
    if (c == '/' || (backslashToo && c == '\\')) {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return parts;
}

// A local path made absolute, with its existing part resolved by the kernel (symbolic links,
// "." and ".."), and the missing rest appended by name.
std::string ResolvedLocalPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    absolute = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> missing;
  std::string existing = absolute;
  for (;;) {
    if (char* real = realpath(existing.c_str(), nullptr)) {
      std::string out = real;
      free(real);
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (*it == "..") {
          size_t slash = out.find_last_of('/');
          out.erase(slash == 0 ? 1 : slash);
        } else if (!it->empty() && *it != ".") {
          if (out.back() != '/') out += '/';
          out += *it;
        }
      }
      return out;
    }
    size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos || existing == "/") return absolute;
    missing.push_back(existing.substr(slash + 1));
    existing.erase(slash == 0 ? 1 : slash);
  }
}

std::string JoinLocal(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

}  // namespace

std::string NormalisedNetworkPath(const std::string& path) {
  if (!IsNetworkPath(path)) return {};
  std::string body = KindOfPath(path) == PathKind::SmbUrl ? PercentDecode(path.substr(6))
                                                          : path.substr(2);
  std::string out = "\\";
  for (const std::string& part : Components(body, true)) out += "\\" + ToLowerUtf8(part);
  return out;
}

bool IsSameFile(FileSystem& fs, const std::string& a, const std::string& b) {
  const bool networkA = IsNetworkPath(a), networkB = IsNetworkPath(b);
  if (networkA != networkB) return false;
  // One path once "." and ".." are taken back: the same file, or the same file as soon as a
  // missing folder on the way ("new/../film.avi") is made.
  if (networkA ? NormalisedNetworkPath(a) == NormalisedNetworkPath(b)
               : ResolvedLocalPath(a) == ResolvedLocalPath(b)) {
    return true;
  }
  FsResult<FileStatus> sa = fs.Status(a);
  FsResult<FileStatus> sb = fs.Status(b);
  return sa.ok() && sb.ok() && sa.value.isSameFileAs(sb.value);
}

bool IsInsideFolder(FileSystem& fs, const std::string& path, const std::string& folder) {
  const bool network = IsNetworkPath(path);
  if (network != IsNetworkPath(folder)) return false;
  FsResult<FileStatus> folderStatus = fs.Status(folder);
  if (network) {
    const std::string outer = NormalisedNetworkPath(folder);
    std::string inner = NormalisedNetworkPath(path);
    for (;;) {
      if (inner == outer) return true;
      if (folderStatus.ok()) {
        FsResult<FileStatus> s = fs.Status(inner);
        if (s.ok() && s.value.isSameFileAs(folderStatus.value)) return true;
      }
      size_t slash = inner.find_last_of('\\');
      if (slash <= 2) return false;  // past the host
      inner.erase(slash);
    }
  }
  const std::string outer = ResolvedLocalPath(folder);
  std::vector<std::string> parts = Components(ResolvedLocalPath(path), false);
  for (size_t n = parts.size() + 1; n-- > 0;) {
    std::string ancestor = JoinLocal(parts, n);
    if (ancestor == outer) return true;
    if (folderStatus.ok()) {
      FsResult<FileStatus> s = fs.Status(ancestor);
      if (s.ok() && s.value.isSameFileAs(folderStatus.value)) return true;
    }
  }
  return false;
}

}  // namespace lan
