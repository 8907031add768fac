// The copy of a folder tree: count, then walk, copying every file with the resumable copy.

#include "blockmule/engine/BlockCopier.h"
#include "common/paths/Paths.h"

namespace lan::blockmule {

namespace {
std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}
}  // namespace

int BlockCopier::DirectoryCommand() {
  if (state_.sourcePath.empty()) {
    ui_.ProgramMessage("Не задан источник");
    return 0;
  }
  if (state_.destPath.empty()) {
    ui_.ProgramMessage("Не задан приёмник");
    return 0;
  }
  // Roots with a trailing separator are taken without it, so that the path rule below joins
  // them with exactly one.
  state_.savedSourceRoot = WithoutTrailingSeparator(state_.sourcePath);
  state_.savedDestRoot = WithoutTrailingSeparator(state_.destPath);
  state_.bytesTotal = 0;
  state_.bytesDone = 0;
  state_.filesDone = 0;
  state_.filesTotal = 0;
  state_.directoryRunning = true;
  ui_.SetCaption("Scaninng subdirectories. Please wait...");
  ScanDirectoryTree(state_.savedSourceRoot);
  ui_.SetProgress(BAR_TOTAL, 0);

  int result = 0;
  FsResult<FileStatus> root = fs_.Status(state_.savedSourceRoot);
  if (!root.ok() || !root.value.isDirectory()) {
    ui_.SetCaption("Tinkerby");
    ui_.ProgramMessage("Некорректный путь источника");
  } else {
    result = CopyDirectoryTree(state_.savedSourceRoot, state_.savedDestRoot);
    if (result == 1) {
      ui_.Beep();
      if (settings_.bringToFront) {
        ui_.BringToFront();
        ui_.RemoveTrayIcon();
      }
      if (state_.filesDone == state_.filesTotal) {
        ui_.ProgramMessage("Все файлы успешно скопированы");
      } else {
        ui_.ProgramMessage("Сбой при копировании. Возможно некоторые файлы на источнике недоступны.Не все файлы скопированы.");
        result = 0;
      }
      if (!state_.halted) ui_.SetProgress(BAR_TOTAL, 0);
    } else {
      if (settings_.bringToFront) {
        ui_.BringToFront();
        ui_.RemoveTrayIcon();
      }
      ui_.ProgramMessage(kStoppedMessage);
    }
  }
  state_.sourcePath = state_.savedSourceRoot;
  state_.destPath = state_.savedDestRoot;
  state_.directoryRunning = false;
  return result;
}

void BlockCopier::ScanDirectoryTree(const std::string& folder) {
  if (state_.halted) return;
  auto listing = fs_.List(folder);
  if (!listing.ok()) return;
  while (auto e = listing.value->Next()) {
    const std::string path = JoinPath(folder, e->name);
    if (e->status.isDirectory()) {
      ScanDirectoryTree(path);
      continue;
    }
    ui_.PumpPendingMessages();
    if (auto f = fs_.Open(path, OpenMode::Read); f.ok()) {
      state_.bytesTotal += f.value->Length().value;
      ++state_.filesTotal;
    }
    if (state_.halted) return;
  }
}

int BlockCopier::CopyDirectoryTree(const std::string& src, const std::string& dst) {
  if (state_.halted) return 0;
  fs_.CreateFolder(dst);  // an existing folder is fine
  auto listing = fs_.List(src);
  if (!listing.ok()) return 1;
  while (auto e = listing.value->Next()) {
    // Names from a listing are data: one that is not a single path part is not followed (a
    // backslash is an ordinary character in a local POSIX name).
    const bool usable = IsNetworkPath(src) ? IsPlainName(e->name)
                                           : IsPlainName(e->name) || (e->name.find('/') == std::string::npos &&
                                                                      e->name != "." && e->name != "..");
    if (!usable) continue;
    const std::string from = JoinPath(src, e->name);
    if (e->status.isDirectory()) {
      CopyDirectoryTree(from, JoinPath(dst, e->name));
      if (state_.halted) return 0;
      continue;
    }
    // The destination root followed by the file's path below the source root.
    const std::string to = state_.savedDestRoot + from.substr(state_.savedSourceRoot.size());
    ++state_.filesDone;
    if (RunFileCopy(to, from) == 0) --state_.filesDone;
    ui_.PumpPendingMessages();
    if (state_.halted) return 0;
  }
  return 1;
}

}  // namespace lan::blockmule
