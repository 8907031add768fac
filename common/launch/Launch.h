#pragma once
// Starting other programs: with an argument list, never through a shell, so a path with blanks
// or quotes stays one argument.

#include <string>
#include <vector>

namespace lan {

// Starts `program` with `arguments` in a session of its own and does not wait for it (it is
// reaped in the background). Returns 0, or the error (errno value) that kept it from starting,
// such as ENOENT for a program that is not there.
int StartProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace lan
