#include "common/launch/Launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace lan {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts a program found on the PATH; ENOENT when it is not there.
int StartFromPath(const std::string& name, const std::vector<std::string>& arguments) {
  const std::string program = FindProgramOnPath(name);
  return program.empty() ? ENOENT : StartProgram(program, arguments);
}

}  // namespace

int StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: closing this program's terminal or process group leaves it running.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return rc;
  try {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: it stays a zombie until this program ends, which harms nothing.
  }
  return 0;
}

std::string FindProgramOnPath(const std::string& name, const std::string& searchPath) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string folder = searchPath.substr(start, end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindProgramOnPath(name, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

int OpenWithDefaultApplication(const std::string& target) {
  if (target.empty()) return ENOENT;
  return StartFromPath("xdg-open", {target});
}

int ShowFolderInFileManager(const std::string& folder) {
  const std::string twoPanels = FindProgramOnPath("doublecmd");
  if (!twoPanels.empty()) {
    if (folder.empty()) return StartProgram(twoPanels, {});
    // --client: into the instance that runs already, if one does; -L: the left panel.
    return StartProgram(twoPanels, {"--client", "-L", folder});
  }
  if (folder.empty()) return ENOENT;
  return StartFromPath("xdg-open", {folder});
}

}  // namespace lan
