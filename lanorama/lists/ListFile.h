#pragma once
// Putting an exported list in place of a file: whole or not at all. The list is written to a new
// file beside the target (same folder, so the final move is one rename), flushed to the disk,
// and only then moved over the target. Whatever fails on the way, the target keeps what it held
// and nothing is left beside it.
//
// What may be at the target: nothing, a regular file that we may write (its permissions carry
// over to the list), or a symbolic link, which is replaced itself: nothing is ever written
// through a link. A folder, a pipe, a device or a socket is refused and never opened, so a pipe
// cannot block the program.

#include <string>
#include <string_view>

namespace lan::lanorama {

// Why a list cannot be put at `path`, as a phrase ("it is a folder", "Permission denied");
// empty when it can. Looks only: nothing is opened or made.
std::string ListTargetProblem(const std::string& path);

// Puts `bytes` at `path` as said above. Empty when done, else why, as ListTargetProblem says it.
std::string WriteListFile(const std::string& path, std::string_view bytes);

}  // namespace lan::lanorama
