#include "common/fs/SameFile.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/net/HostAddresses.h"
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

namespace {

// Times as SMB carries them: in steps of 100 ns.
bool SameTime(FileTimeNs a, FileTimeNs b) { return a / 100 == b / 100; }

// One file id (or inode), kind, length and time: a server's file id against a local inode, or
// two answers of servers that may be one. The device is left out: over SMB it stands for the
// share as typed.
bool SameIdAndStamp(const FileStatus& a, const FileStatus& b) {
  return a.hasIdentity() && a.inode == b.inode && a.isDirectory() == b.isDirectory() &&
         (a.isDirectory() || a.size == b.size) && SameTime(a.times.lastWrite, b.times.lastWrite);
}

// A local path on a mounted SMB share: the kernel shows the server's file ids as inodes.
bool OnMountedShare(const std::string& localPath) {
  struct statfs fs {};
  if (statfs(localPath.c_str(), &fs) != 0) return false;
  constexpr unsigned long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kSmb = 0x517B;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type == kCifs || type == kSmb2 || type == kSmb;
}

// Whether the server's answer about a network path can be held against a local file.
bool ComparableAcross(const std::string& networkPath, const std::string& localPath) {
  std::optional<NetworkPath> parsed = ParseNetworkPath(networkPath);
  return parsed && (IsThisComputer(parsed->host) || OnMountedShare(localPath));
}

// Both files' first bytes agree (a few KiB: enough to tell two different films apart).
bool SameFirstBytes(FileSystem& fs, const std::string& a, const std::string& b) {
  FsResult<std::unique_ptr<File>> fa = fs.Open(a, OpenMode::Read);
  FsResult<std::unique_ptr<File>> fb = fs.Open(b, OpenMode::Read);
  if (!fa.ok() || !fb.ok()) return false;
  std::vector<char> x(8192), y(8192);
  FsResult<size_t> nx = ReadFully(*fa.value, x.data(), x.size());
  FsResult<size_t> ny = ReadFully(*fb.value, y.data(), y.size());
  return nx.ok() && ny.ok() && nx.value == ny.value && std::memcmp(x.data(), y.data(), nx.value) == 0;
}

Sameness CompareAcross(FileSystem& fs, const std::string& networkPath, const std::string& localPath,
                       bool byContent) {
  // The local side first: a destination not there yet (most copies) costs no round trip.
  FsResult<FileStatus> l = fs.Status(localPath);
  if (!l.ok()) return Sameness::Different;  // what does not exist is no one's source
  FsResult<FileStatus> n = fs.Status(networkPath);
  if (!n.ok()) return Sameness::Different;
  if (ComparableAcross(networkPath, localPath) && SameIdAndStamp(n.value, l.value)) return Sameness::Same;
  // Not told apart by who they are (a server whose ids are not inodes, a name this computer
  // answers to that we do not know): files alike in every way we can see are not written.
  if (byContent && !n.value.isDirectory() && !l.value.isDirectory() && n.value.size == l.value.size &&
      n.value.size > 0 && SameTime(n.value.times.lastWrite, l.value.times.lastWrite) &&
      SameFirstBytes(fs, networkPath, localPath)) {
    return Sameness::Indistinguishable;
  }
  return Sameness::Different;
}

// Share and path as one lower-cased text, for two paths whose servers are one.
std::string ShareAndPath(const NetworkPath& p) {
  return NormalisedNetworkPath("\\\\x\\" + p.share + "\\" + p.rest);
}

bool SameNetworkPath(const std::string& a, const std::string& b) {
  if (NormalisedNetworkPath(a) == NormalisedNetworkPath(b)) return true;
  std::optional<NetworkPath> pa = ParseNetworkPath(a), pb = ParseNetworkPath(b);
  return pa && pb && ShareAndPath(*pa) == ShareAndPath(*pb) && IsSameServer(pa->host, pb->host);
}

}  // namespace

Sameness CompareFiles(FileSystem& fs, const std::string& a, const std::string& b, bool byContent) {
  const bool networkA = IsNetworkPath(a), networkB = IsNetworkPath(b);
  if (networkA != networkB) return networkA ? CompareAcross(fs, a, b, byContent) : CompareAcross(fs, b, a, byContent);
  // One path once "." and ".." are taken back: the same file, or the same file as soon as a
  // missing folder on the way ("new/../film.avi") is made.
  if (networkA ? SameNetworkPath(a, b) : ResolvedLocalPath(a) == ResolvedLocalPath(b)) {
    return Sameness::Same;
  }
  FsResult<FileStatus> sa = fs.Status(a);
  FsResult<FileStatus> sb = fs.Status(b);
  if (!sa.ok() || !sb.ok()) return Sameness::Different;
  if (!networkA) return sa.value.isSameFileAs(sb.value) ? Sameness::Same : Sameness::Different;
  // Over SMB the device number stands for the share as typed: two spellings of one server, or
  // two shares of one folder, are one server when their addresses are, and one file when the
  // server gives both one id, length and time.
  std::optional<NetworkPath> pa = ParseNetworkPath(a), pb = ParseNetworkPath(b);
  if (!pa || !pb || !SameIdAndStamp(sa.value, sb.value)) return Sameness::Different;
  // A server here answers on every address of this computer ("localhost", its LAN address, its
  // name), and every server here shares its disks: one id, length and time there is one file.
  if (IsSameServer(pa->host, pb->host) || (IsThisComputer(pa->host) && IsThisComputer(pb->host))) {
    return Sameness::Same;
  }
  // One id, length and time from two names that resolve to nothing in common (names only the
  // network's own name service knows): not known to be one file, not known to be two.
  return byContent && !sa.value.isDirectory() ? Sameness::Indistinguishable : Sameness::Different;
}

bool IsSameFile(FileSystem& fs, const std::string& a, const std::string& b) {
  return CompareFiles(fs, a, b, false) == Sameness::Same;
}

bool IsInsideFolder(FileSystem& fs, const std::string& path, const std::string& folder) {
  const bool network = IsNetworkPath(path);
  if (network != IsNetworkPath(folder)) {
    // Across the two sides only identity can tell: each folder on the way up from `path`
    // that exists is held against `folder`.
    FsResult<FileStatus> outer = fs.Status(folder);
    if (!outer.ok()) return false;
    std::string at = network ? NormalisedNetworkPath(path) : ResolvedLocalPath(path);
    for (;;) {
      FsResult<FileStatus> s = fs.Status(at);
      if (s.ok()) {
        const bool same = network ? ComparableAcross(at, folder) && SameIdAndStamp(s.value, outer.value)
                                  : ComparableAcross(folder, at) && SameIdAndStamp(outer.value, s.value);
        if (same) return true;
      }
      if (network) {
        size_t slash = at.find_last_of('\\');
        if (slash <= 2) return false;  // past the host
        at.erase(slash);
      } else {
        if (at == "/" || at.empty()) return false;
        size_t slash = at.find_last_of('/');
        at.erase(slash == 0 ? 1 : slash);
      }
    }
  }
  if (network) {
    std::string inner = NormalisedNetworkPath(path);
    for (;;) {
      if (IsSameFile(fs, inner, folder)) return true;
      size_t slash = inner.find_last_of('\\');
      if (slash <= 2) return false;  // past the host
      inner.erase(slash);
    }
  }
  FsResult<FileStatus> folderStatus = fs.Status(folder);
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
