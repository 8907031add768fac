// The copy of a folder tree: count, then walk, copying every file with the resumable copy.

#include <vector>

#include "blockmule/engine/BlockCopier.h"
#include "blockmule/engine/UnlessStopped.h"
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

// One folder's entries as listed, each folder among them with its identity where the listing
// gives none and the folder itself does; whether the listing could be had, and how it ended.
struct ListedFolder {
  bool listed = false;
  std::vector<DirEntry> entries;
  int error = 0;  // the listing broke behind `entries`
};

ListedFolder ListFolder(FileSystem& fs, const std::string& folder, const std::atomic<bool>& givenUp) {
  ListedFolder out;
  FsResult<std::unique_ptr<DirectoryListing>> listing = fs.List(folder);
  if (!listing.ok()) return out;
  out.listed = true;
  while (!givenUp) {
    std::optional<DirEntry> e = listing.value->Next();
    if (!e) {
      out.error = listing.value->Error();
      break;
    }
    if (e->status.isDirectory() && !e->status.hasIdentity() && UsableName(e->name, folder, folder)) {
      if (FsResult<FileStatus> st = fs.Status(JoinName(folder, e->name)); st.ok()) {
        e->status.device = st.value.device;
        e->status.inode = st.value.inode;
      }
    }
    out.entries.push_back(std::move(*e));
  }
  return out;
}

// A folder of the count: its entries, and the files among them that open, with their bytes.
struct CountedFolder {
  ListedFolder listing;
  int32_t files = 0;
  int64_t bytes = 0;
};

CountedFolder CountFolder(FileSystem& fs, const std::string& folder, const std::string& destRoot,
                          const std::atomic<bool>& givenUp) {
  CountedFolder out;
  out.listing = ListFolder(fs, folder, givenUp);
  for (const DirEntry& e : out.listing.entries) {
    if (givenUp) break;
    if (e.status.isDirectory() || !UsableName(e.name, folder, destRoot)) continue;
    const std::string path = JoinName(folder, e.name);
    if (auto f = fs.Open(path, OpenMode::Read); f.ok()) {
      // A network file's length costs a round trip more than its listing, which holds it.
      const bool listed = IsNetworkPath(path) && e.status.size >= 0;
      FsResult<int64_t> length = listed ? FsResult<int64_t>{e.status.size, 0} : f.value->Length();
      if (length.ok()) {
        out.bytes += length.value;
        ++out.files;
      }
    }
  }
  return out;
}

// A folder of the copy: its destination made (the result of that), who that destination is,
// and the source folder's entries.
struct WalkedFolder {
  int created = 0;
  FsResult<FileStatus> dest;
  ListedFolder listing;
};

// The roots before the walk: whether the source is a folder, and whether either root lies inside
// the other.
struct CheckedRoots {
  FsResult<FileStatus> source;
  bool destInsideSource = false;
  bool sourceInsideDest = false;
};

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
  const std::string sourceRoot = state_.savedSourceRoot;
  const std::string destRoot = state_.savedDestRoot;
  ui_.SetCaption("Scaninng subdirectories. Please wait...");
  countedFolders_.clear();
  auto roots = OffWindowThread([&fs = fs_, sourceRoot, destRoot](const std::atomic<bool>&) {
    return std::pair{fs.Status(destRoot), fs.Status(sourceRoot)};
  });
  if (roots) {
    if (const FsResult<FileStatus>& d = roots->first; d.ok() && d.value.hasIdentity()) {
      countedFolders_.insert({d.value.device, d.value.inode});  // never counted into itself
    }
    if (const FsResult<FileStatus>& r = roots->second; r.ok() && r.value.isDirectory()) {
      FileStatus who = r.value;
      if (EnterFolder(who, 0, countedFolders_) == Entry::Enter) ScanDirectoryTree(sourceRoot, 0);
    }
  }
  ui_.SetProgress(BAR_TOTAL, 0);

  int result = 0;
  auto checked = OffWindowThread([&fs = fs_, sourceRoot, destRoot](const std::atomic<bool>&) {
    CheckedRoots c;
    c.source = fs.Status(sourceRoot);
    if (c.source.ok() && c.source.value.isDirectory()) {
      c.destInsideSource = IsInsideFolder(fs, destRoot, sourceRoot);
      c.sourceInsideDest = !c.destInsideSource && IsInsideFolder(fs, sourceRoot, destRoot);
    }
    return c;
  });
  auto refuse = [&](const std::string& text) {
    ui_.SetCaption("Tinkerby");
    ui_.ProgramMessage(text);
  };
  auto stopped = [&] {
    if (settings_.bringToFront) {
      ui_.BringToFront();
      ui_.RemoveTrayIcon();
    }
    ui_.ProgramMessage(kStoppedMessage);
  };
  if (!checked) {
    stopped();  // stopped while the roots were looked at
  } else if (!checked->source.ok() || !checked->source.value.isDirectory()) {
    refuse("Некорректный путь источника");
  } else if (checked->destInsideSource) {
    // Checked before anything is written: a copy into itself would grow without end, and its
    // files would be their own destinations.
    refuse(kDestInsideSourceMessage + destRoot);
  } else if (checked->sourceInsideDest) {
    refuse(kSourceInsideDestMessage + sourceRoot);
  } else {
    copiedFolders_.clear();
    EnterFolder(checked->source.value, 0, copiedFolders_);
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
      stopped();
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

BlockCopier::Entry BlockCopier::EnterFolder(const FileStatus& who, int depth, std::set<FolderId>& entered) {
  if (depth > kMaxDepth) return Entry::TooDeep;
  if (!who.hasIdentity()) return Entry::Enter;  // only the depth bounds it
  return entered.insert({who.device, who.inode}).second ? Entry::Enter : Entry::Seen;
}

void BlockCopier::ScanDirectoryTree(const std::string& folder, int depth) {
  if (state_.halted) return;
  auto counted = OffWindowThread([&fs = fs_, folder, destRoot = state_.savedDestRoot](const std::atomic<bool>& givenUp) {
    return CountFolder(fs, folder, destRoot, givenUp);
  });
  if (!counted) return;  // stopped
  state_.bytesTotal += counted->bytes;
  state_.filesTotal += counted->files;
  ui_.PumpPendingMessages();
  for (const DirEntry& e : counted->listing.entries) {  // a listing that failed: the walk says so
    if (!e.status.isDirectory() || !UsableName(e.name, folder, state_.savedDestRoot)) continue;
    const std::string path = JoinName(folder, e.name);
    if (EnterFolder(e.status, depth + 1, countedFolders_) == Entry::Enter) ScanDirectoryTree(path, depth + 1);
    if (state_.halted) return;
  }
}

int BlockCopier::CopyDirectoryTree(const std::string& src, const std::string& dst, int depth) {
  if (state_.halted) return 0;
  auto walked = OffWindowThread([&fs = fs_, src, dst](const std::atomic<bool>& givenUp) {
    WalkedFolder w;
    w.created = fs.CreateFolder(dst);
    if (w.created == EACCES || w.created == EPERM || w.created == EROFS) return w;
    w.dest = fs.Status(dst);
    w.listing = ListFolder(fs, src, givenUp);
    return w;
  });
  if (!walked) return 0;  // stopped
  // An existing folder is fine; one that cannot be made where its parent takes nothing is said
  // once for the whole folder, not once for each of its files.
  if (const int rc = walked->created; rc == EACCES || rc == EPERM || rc == EROFS) {
    ++notCopied_;
    SayUnwritable(std::string(ParentOf(dst)));
    return 1;
  }
  // The destination's folders are never walked as source folders (a link in the source that
  // leads into the destination would copy the copy again and again).
  if (const FsResult<FileStatus>& d = walked->dest; d.ok() && d.value.hasIdentity()) {
    copiedFolders_.insert({d.value.device, d.value.inode});
  }
  if (!walked->listing.listed) {
    NotCopied("Не удалось прочитать папку, её файлы не скопированы: " + src);
    return 1;
  }
  for (const DirEntry& e : walked->listing.entries) {
    const std::string from = JoinName(src, e.name);
    // Names from a listing are data: one that is not a single path part on both sides is not
    // followed.
    if (!UsableName(e.name, src, dst)) {
      NotCopied("Недопустимое имя, не скопировано: " + from);
      continue;
    }
    // The destination's own separator, whatever the source's form.
    const std::string to = JoinName(dst, e.name);
    if (e.status.isDirectory()) {
      switch (EnterFolder(e.status, depth + 1, copiedFolders_)) {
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
  if (walked->listing.error != 0) NotCopied("Не удалось дочитать папку, не все её файлы скопированы: " + src);
  return 1;
}

}  // namespace lan::blockmule
