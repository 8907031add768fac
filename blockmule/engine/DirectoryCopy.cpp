// The copy of a folder tree: count, then walk, copying every file with the resumable copy.

#include "blockmule/engine/BlockCopier.h"
#include "common/fs/SameFile.h"
#include "common/paths/Paths.h"

namespace lan::blockmule {

namespace {

// Deeper than any real tree; it ends a walk whose folders nobody can tell apart (a server that
// gives no file ids and a link to an ancestor).
constexpr int kMaxDepth = 64;

bool IsSeparatorOf(const std::string& path, char c) {
  return c == '/' || (c == '\\' && IsNetworkPath(path));
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && IsSeparatorOf(path, path.back())) path.pop_back();
  return path;
}

// A listed name that is one entry on both sides: never ".", "..", empty or holding a separator
// of either path (a backslash is an ordinary character of a local name, not of a network one).
bool UsableName(const std::string& name, const std::string& src, const std::string& dst) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  return !(IsNetworkPath(src) || IsNetworkPath(dst)) || name.find('\\') == std::string::npos;
}

}  // namespace

std::optional<std::string> SourceName(const std::string& source) {
  std::string name;
  if (IsNetworkPath(source)) {
    std::optional<NetworkPath> parsed = ParseNetworkPath(source);  // decodes an smb:// URL
    if (!parsed || parsed->share.empty()) return std::nullopt;
    name = parsed->rest.empty() ? parsed->share : std::string(TextAfterLastBackslash(parsed->rest));
  } else {
    name = std::string(FileNameOf(WithoutTrailingSeparators(source)));
  }
  if (!IsPlainName(name)) return std::nullopt;
  return name;
}

std::optional<std::string> DestinationIn(const std::string& folder, const std::string& source) {
  std::optional<std::string> name = SourceName(source);
  if (!name) return std::nullopt;
  return JoinName(WithoutTrailingSeparators(folder), *name);
}

int BlockCopier::DirectoryCommand() {
  if (state_.sourcePath.empty()) {
    ui_.ProgramMessage("Не задан источник");
    return 0;
  }
  if (state_.destPath.empty()) {
    ui_.ProgramMessage("Не задан приёмник");
    return 0;
  }
  // A root that names no folder of its own ("dir/..", ".", a bare "/") is refused: the tree it
  // stands for is not the one its text shows.
  if (!SourceName(state_.sourcePath)) {
    ui_.ProgramMessage(kBadSourceNameMessage + state_.sourcePath);
    return 0;
  }
  // Roots with trailing separators are taken without them; every path below a root is joined
  // from names with the root's own separator.
  state_.savedSourceRoot = WithoutTrailingSeparators(state_.sourcePath);
  state_.savedDestRoot = WithoutTrailingSeparators(state_.destPath);
  state_.bytesTotal = 0;
  state_.bytesDone = 0;
  state_.filesDone = 0;
  state_.filesTotal = 0;
  state_.directoryRunning = true;
  notCopied_ = 0;
  const std::string& sourceRoot = state_.savedSourceRoot;
  const std::string& destRoot = state_.savedDestRoot;
  ui_.SetCaption("Scaninng subdirectories. Please wait...");
  countedFolders_.clear();
  if (FsResult<FileStatus> d = fs_.Status(destRoot); d.ok() && d.value.hasIdentity()) {
    countedFolders_.insert({d.value.device, d.value.inode});  // never counted into itself
  }
  if (FsResult<FileStatus> r = fs_.Status(sourceRoot); r.ok() && r.value.isDirectory()) {
    if (EnterFolder(sourceRoot, r.value, 0, countedFolders_) == Entry::Enter) ScanDirectoryTree(sourceRoot, 0);
  }
  ui_.SetProgress(BAR_TOTAL, 0);

  int result = 0;
  FsResult<FileStatus> root = fs_.Status(sourceRoot);
  auto refuse = [&](const std::string& text) {
    ui_.SetCaption("Tinkerby");
    ui_.ProgramMessage(text);
  };
  if (!root.ok() || !root.value.isDirectory()) {
    refuse("Некорректный путь источника");
  } else if (IsInsideFolder(fs_, destRoot, sourceRoot)) {
    // Checked before anything is written: a copy into itself would grow without end, and its
    // files would be their own destinations.
    refuse(kDestInsideSourceMessage + destRoot);
  } else if (IsInsideFolder(fs_, sourceRoot, destRoot)) {
    refuse(kSourceInsideDestMessage + sourceRoot);
  } else {
    copiedFolders_.clear();
    EnterFolder(sourceRoot, root.value, 0, copiedFolders_);
    result = CopyDirectoryTree(sourceRoot, destRoot, 0);
    if (result == 1) {
      ui_.Beep();
      if (settings_.bringToFront) {
        ui_.BringToFront();
        ui_.RemoveTrayIcon();
      }
      if (state_.filesDone == state_.filesTotal && notCopied_ == 0) {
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

void BlockCopier::NotCopied(const std::string& text) {
  ++notCopied_;
  ui_.ProgramMessage(text);
}

BlockCopier::Entry BlockCopier::EnterFolder(const std::string& folder, const FileStatus& listed, int depth,
                                           std::set<FolderId>& entered) {
  if (depth > kMaxDepth) return Entry::TooDeep;
  FileStatus who = listed;
  if (!who.hasIdentity()) {  // a listing without file ids; the folder's status may have one
    if (FsResult<FileStatus> s = fs_.Status(folder); s.ok()) who = s.value;
  }
  if (!who.hasIdentity()) return Entry::Enter;  // only the depth bounds it
  return entered.insert({who.device, who.inode}).second ? Entry::Enter : Entry::Seen;
}

void BlockCopier::ScanDirectoryTree(const std::string& folder, int depth) {
  if (state_.halted) return;
  auto listing = fs_.List(folder);
  if (!listing.ok()) return;  // the walk says so
  while (auto e = listing.value->Next()) {
    if (!UsableName(e->name, folder, state_.savedDestRoot)) continue;  // the walk says so
    const std::string path = JoinName(folder, e->name);
    if (e->status.isDirectory()) {
      if (EnterFolder(path, e->status, depth + 1, countedFolders_) == Entry::Enter) ScanDirectoryTree(path, depth + 1);
      if (state_.halted) return;
      continue;
    }
    ui_.PumpPendingMessages();
    if (auto f = fs_.Open(path, OpenMode::Read); f.ok()) {
      // A network file's length costs a round trip more than its listing, which holds it.
      const bool listed = IsNetworkPath(path) && e->status.size >= 0;
      FsResult<int64_t> length = listed ? FsResult<int64_t>{e->status.size, 0} : f.value->Length();
      if (length.ok()) {
        state_.bytesTotal += length.value;
        ++state_.filesTotal;
      }
    }
    if (state_.halted) return;
  }
}

int BlockCopier::CopyDirectoryTree(const std::string& src, const std::string& dst, int depth) {
  if (state_.halted) return 0;
  // An existing folder is fine; one that cannot be made where its parent takes nothing is said
  // once for the whole folder, not once for each of its files.
  if (const int rc = fs_.CreateFolder(dst); rc == EACCES || rc == EPERM || rc == EROFS) {
    ++notCopied_;
    SayUnwritable(std::string(ParentOf(dst)));
    return 1;
  }
  // The destination's folders are never walked as source folders (a link in the source that
  // leads into the destination would copy the copy again and again).
  if (FsResult<FileStatus> d = fs_.Status(dst); d.ok() && d.value.hasIdentity()) {
    copiedFolders_.insert({d.value.device, d.value.inode});
  }
  auto listing = fs_.List(src);
  if (!listing.ok()) {
    NotCopied("Не удалось прочитать папку, её файлы не скопированы: " + src);
    return 1;
  }
  while (auto e = listing.value->Next()) {
    const std::string from = JoinName(src, e->name);
    // Names from a listing are data: one that is not a single path part on both sides is not
    // followed.
    if (!UsableName(e->name, src, dst)) {
      NotCopied("Недопустимое имя, не скопировано: " + from);
      continue;
    }
    // The destination's own separator, whatever the source's form.
    const std::string to = JoinName(dst, e->name);
    if (e->status.isDirectory()) {
      switch (EnterFolder(from, e->status, depth + 1, copiedFolders_)) {
        case Entry::Enter: CopyDirectoryTree(from, to, depth + 1); break;
        case Entry::Seen: ui_.ProgramMessage("Папка уже скопирована (ссылка на неё), пропущена: " + from); break;
        case Entry::TooDeep: NotCopied("Слишком глубокая вложенность папок, не скопировано: " + from); break;
      }
      if (state_.halted) return 0;
      continue;
    }
    ++state_.filesDone;
    if (RunFileCopy(to, from) == 0) {
      --state_.filesDone;
      if (!state_.halted) ++notCopied_;  // the worker's message named it
    }
    ui_.PumpPendingMessages();
    if (state_.halted) return 0;
  }
  if (listing.value->Error() != 0) NotCopied("Не удалось дочитать папку, не все её файлы скопированы: " + src);
  return 1;
}

}  // namespace lan::blockmule
