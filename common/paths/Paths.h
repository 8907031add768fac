#pragma once
// Path texts of the suite: UNC ("\\host\share\dir\file"), "//host/share/dir", smb:// URLs and
// local POSIX paths.

#include <optional>
#include <string>
#include <string_view>

namespace lan {

enum class PathKind {
  Local,   // anything else: a POSIX path
  Unc,     // "\\host\..." or "//host/..."
  SmbUrl,  // "smb://host/..."
};

PathKind KindOfPath(std::string_view path);
inline bool IsNetworkPath(std::string_view path) { return KindOfPath(path) != PathKind::Local; }

// A network path taken apart. `share` and `rest` may be empty ("\\host" names a computer,
// "\\host\share" a share root). `rest` uses backslashes and has no leading or trailing one.
struct NetworkPath {
  std::string host;
  std::string share;
  std::string rest;

  // "\\host\share\rest", as far as the parts go.
  std::string ToUnc() const;
  // "smb://host/share/rest", each part percent-encoded.
  std::string ToSmbUrl() const;
};

// Accepts the three network forms; smb:// URLs are percent-decoded. "." and ".." parts are
// resolved (in every form, encoded or not). Nothing for a local path, a network path without
// a host, or one whose ".." would climb out of its share ("\\h\s\..", "\\h\s\a\..\..\t").
std::optional<NetworkPath> ParseNetworkPath(std::string_view path);

// The path in its own form with "." and ".." resolved as ParseNetworkPath does; nothing when
// ParseNetworkPath refuses it. A local path loses its "." parts only: the kernel resolves ".."
// after following links, which the text cannot.
std::optional<std::string> WithoutDotSegments(std::string_view path);

// "\\host\share\a b" <-> "smb://host/share/a%20b". A text that is not a network path comes
// back unchanged.
std::string UncToSmbUrl(std::string_view unc);
std::string SmbUrlToUnc(std::string_view url);

std::string PercentEncode(std::string_view text);  // keeps unreserved characters only
std::string PercentDecode(std::string_view text);

// Joins a folder and a name with the folder's own separator (backslash for UNC, slash for
// smb:// and local paths); a separator already ending the folder is not doubled.
std::string JoinPath(std::string_view folder, std::string_view name);

// Joins a folder and an entry's name as a listing gives it (a file name, not path text): like
// JoinPath, but in an smb:// URL the name is percent-encoded, so that a '%' or '#' in it stays
// part of the name.
std::string JoinName(std::string_view folder, std::string_view name);

// The separator a path of this form uses.
char SeparatorOf(std::string_view path);

// The text after the last backslash, or the whole text when there is none.
std::string_view TextAfterLastBackslash(std::string_view text);
// The text after the last dot, or an empty text when there is none.
std::string_view TextAfterLastDot(std::string_view text);
// The last part of a path of any form: the text after its last separator (for UNC text a
// slash counts too).
std::string_view FileNameOf(std::string_view path);
// Everything before the last separator ("" when there is none).
std::string_view ParentOf(std::string_view path);

// A name that came from a listing and is safe to put into a path as one part: not empty,
// not "." or "..", and no slash, backslash or NUL in it.
bool IsPlainName(std::string_view name);

}  // namespace lan
