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

// Where `name` would be found by a shell: the first executable file of that name in the folders
// of `searchPath` (PATH's form; an empty part means the current folder). A name holding a slash
// is taken as it is. Empty when there is none.
std::string FindProgramOnPath(const std::string& name, const std::string& searchPath);
// The same along this process's PATH.
std::string FindProgramOnPath(const std::string& name);

// Opens a file, folder or URL (smb:// too) with the desktop's default application for it
// (xdg-open). 0, or why it could not be started; what the application then does is its own.
int OpenWithDefaultApplication(const std::string& target);

// Shows a folder (a local path or an smb:// URL) in a file manager: Double Commander when it is
// installed, in its running instance and its left panel, else the desktop's file manager. An
// empty `folder` starts Double Commander as it is and does nothing without it. 0, or why not.
int ShowFolderInFileManager(const std::string& folder);

}  // namespace lan
