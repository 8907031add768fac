#pragma once
// Whether two paths name one file, however they are spelled: before a copy writes to, empties or
// appends to a destination, it makes sure the destination is not its own source.

#include <string>

#include "common/fs/FileSystem.h"

namespace lan {

// The lexical form two spellings of one network path share: host, share and path lower-cased,
// separators made one backslash, "." dropped and ".." taken back ("\\host\share\a"). Empty for
// a local path.
std::string NormalisedNetworkPath(const std::string& path);

enum class Sameness {
  Different,
  Same,
  // One path local, the other on the network, nothing that tells who they are agrees or
  // disagrees, and both are files of the same length, times and first bytes: a write that
  // empties or appends to one may be destroying the other.
  Indistinguishable,
};

// Whether `a` and `b` name one file or folder: the same path once "." and ".." are taken back
// (also where a folder on the way is still missing, as it will be made before the file is
// written), or the same identity (device and inode locally, hard and symbolic links included;
// over SMB the server, whatever spelling or address names it, and the file id, length and
// time it gives). A network path whose server is this computer, or a local path on a mounted
// share, names a local file when the server's file id, length and time are the local file's.
// `byContent`: where identity cannot tell, files alike in length, time and first bytes are
// Indistinguishable (reading both, which costs round trips); without, they are Different.
Sameness CompareFiles(FileSystem& fs, const std::string& a, const std::string& b, bool byContent = true);
bool IsSameFile(FileSystem& fs, const std::string& a, const std::string& b);

// Whether `path` is `folder` itself or lies anywhere below it. `path` need not exist yet: the
// parts of it that do are compared by identity, the rest by their names.
bool IsInsideFolder(FileSystem& fs, const std::string& path, const std::string& folder);

}  // namespace lan
