#include "common/paths/Paths.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lan {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

bool IsDotSegment(std::string_view part) { return part == "." || part == ".."; }

}  // namespace

PathKind KindOfPath(std::string_view path) {
  if (StartsWithNoCase(path, "smb://")) return PathKind::SmbUrl;
  if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]) &&
      (path[0] == '\\' || path[1] == '/')) {
    // "\\x", "\/x" (rare but harmless) or "//x"; "/\" is a local path beginning with a backslash name.
    return PathKind::Unc;
  }
  return PathKind::Local;
}

std::optional<NetworkPath> ParseNetworkPath(std::string_view path) {
  PathKind kind = KindOfPath(path);
  if (kind == PathKind::Local) return std::nullopt;
  std::string body;
  if (kind == PathKind::SmbUrl) {
    body = PercentDecode(path.substr(6));
  } else {
    body = std::string(path.substr(2));
  }
  // Split on either slash; empty parts (doubled separators) are dropped. In smb:// URLs only
  // '/' separates; a decoded backslash would be part of a name there, but names with
  // backslashes cannot exist on SMB servers, so both count.
  std::vector<std::string> parts;
  std::string part;
  for (char c : body) {
    if (IsSlash(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  if (parts.empty() || IsDotSegment(parts[0])) return std::nullopt;

  // Dot segments are resolved here, as RFC 3986 does for URLs, so that every form names the
  // same file and the server never sees one. A name "." or ".." cannot exist on a share, so a
  // decoded "%2E%2E" counts as well. ".." never leaves the share: a path that would climb out
  // of it is refused rather than cut at the share root, which would name a different file.
  NetworkPath out;
  out.host = std::move(parts[0]);
  std::vector<std::string> segments;  // the share, then the folders and the file
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (segments.size() < 2) return std::nullopt;
      segments.pop_back();
      continue;
    }
    segments.push_back(std::move(parts[i]));
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i == 0) {
      out.share = std::move(segments[0]);
    } else {
      if (!out.rest.empty()) out.rest += '\\';
      out.rest += segments[i];
    }
  }
  return out;
}

std::optional<std::string> WithoutDotSegments(std::string_view path) {
  if (KindOfPath(path) == PathKind::Local) {
    // Only "." goes: the kernel resolves ".." after following links, so "a/link/.." need not
    // be "a", and cutting it by the text could name another folder.
    if (path.empty()) return std::string();
    std::string out = path[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < path.size()) {
      size_t end = std::min(path.find('/', start), path.size());
      const std::string_view segment = path.substr(start, end - start);
      if (!segment.empty() && segment != ".") {
        if (!out.empty() && out.back() != '/') out += '/';
        out += segment;
      }
      start = end + 1;
    }
    if (out.empty()) return std::string(".");
    if (path.back() == '/' && out.back() != '/') out += '/';
    // "./\\h\s" stays a local name, not a network path.
    if (KindOfPath(out) != PathKind::Local) out.insert(0, "./");
    return out;
  }
  std::optional<NetworkPath> parsed = ParseNetworkPath(path);
  if (!parsed) return std::nullopt;
  if (KindOfPath(path) == PathKind::SmbUrl) return parsed->ToSmbUrl();
  std::string unc = parsed->ToUnc();
  if (SeparatorOf(path) == '/') std::replace(unc.begin(), unc.end(), '\\', '/');
  return unc;
}

std::string NetworkPath::ToUnc() const {
  std::string s = "\\\\" + host;
  if (!share.empty()) {
    s += '\\' + share;
    if (!rest.empty()) s += '\\' + rest;
  }
  return s;
}

std::string NetworkPath::ToSmbUrl() const {
  std::string s = "smb://" + PercentEncode(host);
  if (!share.empty()) {
    s += '/' + PercentEncode(share);
    size_t start = 0;
    while (start < rest.size()) {
      size_t end = rest.find('\\', start);
      if (end == std::string::npos) end = rest.size();
      s += '/' + PercentEncode(std::string_view(rest).substr(start, end - start));
      start = end + 1;
    }
  }
  return s;
}

std::string UncToSmbUrl(std::string_view unc) {
  if (KindOfPath(unc) != PathKind::Unc) return std::string(unc);
  auto parsed = ParseNetworkPath(unc);
  return parsed ? parsed->ToSmbUrl() : std::string(unc);
}

std::string SmbUrlToUnc(std::string_view url) {
  if (KindOfPath(url) != PathKind::SmbUrl) return std::string(url);
  auto parsed = ParseNetworkPath(url);
  return parsed ? parsed->ToUnc() : std::string(url);
}

std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && value(text[i + 1]) >= 0 &&
        value(text[i + 2]) >= 0) {
      out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

char SeparatorOf(std::string_view path) {
  return KindOfPath(path) == PathKind::Unc && !StartsWith(path, "//") ? '\\' : '/';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  char sep = SeparatorOf(folder);
  std::string out(folder);
  if (out.back() != sep) out += sep;
  out += name;
  return out;
}

std::string JoinName(std::string_view folder, std::string_view name) {
  if (KindOfPath(folder) == PathKind::SmbUrl) return JoinPath(folder, PercentEncode(name));
  return JoinPath(folder, name);
}

std::string_view TextAfterLastBackslash(std::string_view text) {
  size_t pos = text.rfind('\\');
  return pos == std::string_view::npos ? text : text.substr(pos + 1);
}

std::string_view TextAfterLastDot(std::string_view text) {
  size_t pos = text.rfind('.');
  return pos == std::string_view::npos ? std::string_view() : text.substr(pos + 1);
}

namespace {
size_t LastSeparator(std::string_view path) {
  if (KindOfPath(path) == PathKind::Local) return path.rfind('/');
  return path.find_last_of("\\/");
}
}  // namespace

std::string_view FileNameOf(std::string_view path) {
  size_t pos = LastSeparator(path);
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string_view ParentOf(std::string_view path) {
  size_t pos = LastSeparator(path);
  return pos == std::string_view::npos ? std::string_view() : path.substr(0, pos);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace lan
