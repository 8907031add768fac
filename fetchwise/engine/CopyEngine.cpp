#include "fetchwise/engine/CopyEngine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "common/fs/SameFile.h"
#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan::fetchwise {

namespace {

// Failed attempts to reach a source are spaced, and the spaces grow while the host stays away:
// a lost host answers at once on some networks, and every attempt is a logon on the server.
constexpr int64_t kFirstRetryPauseMs = 2000;
constexpr int64_t kLongestRetryPauseMs = 15000;

// Folders deeper than this are passed over where the file system gives no identity to tell a
// folder met again through a link: real trees stay far above it, a link loop reaches it soon.
constexpr int kMaxDepthWithoutIdentity = 64;

std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr && errno == ERANGE) buf.resize(buf.size() * 2);
  return buf.data();
}

std::string_view Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
}

}  // namespace

CopyEngine::CopyEngine(CopyJob& job, CopyHost& host, FileSystem& fs, Clock& clock)
    : job_(job), host_(host), fs_(fs), clock_(clock) {}

void CopyEngine::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int need = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(need > 0 ? static_cast<size_t>(need) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  host_.LogMessage(LogText(text));  // names from servers hold any character
}

void CopyEngine::PauseBeforeRetry(int64_t ms, const std::function<void()>& tick) {
  // In short steps, so that an Abort never waits for the whole pause.
  const int64_t until = clock_.MonotonicMs() + ms;
  while (job_.running) {
    const int64_t left = until - clock_.MonotonicMs();
    if (left <= 0) break;
    clock_.SleepMs(std::min<int64_t>(left, 250));
    if (tick) tick();
  }
}

int64_t CopyEngine::NextRetryPause(int64_t pause) {
  if (pause <= 0) return kFirstRetryPauseMs;
  return std::min(pause * 3 / 2, kLongestRetryPauseMs);
}

int64_t CopyEngine::RetryWait(int64_t pause, int64_t deadlineSeconds) const {
  // Cut short by the limit, but never below the shortest pause: the attempt after it is the
  // last one.
  return std::max(std::min(pause, deadlineSeconds * 1000 - clock_.MonotonicMs()), kFirstRetryPauseMs);
}

std::unique_ptr<File> CopyEngine::OpenDestination(const std::string& path, OpenMode mode,
                                                  const std::string& source, int& result) {
  FsResult<std::unique_ptr<File>> opened = fs_.Open(path, mode);
  if (opened.ok()) return std::move(opened.value);
  // Another copy's file, or something planted in the file's place: this file is left alone
  // and the others are copied.
  const char* why = nullptr;
  switch (opened.error) {
    case kDestinationBeingWritten: why = "is being written by another copy"; break;
    case kDestinationIsLink: why = "is a symbolic link, not written"; break;
    case kDestinationNotRegular: why = "is not a regular file, not written"; break;
    default: break;
  }
  if (why != nullptr) {
    Log("\r\n%s %s\r\n", path.c_str(), why);
    FileFailed(source, RESULT_WRITE_ERROR, why);
    result = 0;
  } else {
    Log("\r\neror opening destination %s\r\n", path.c_str());
    result = RESULT_WRITE_ERROR;
  }
  return nullptr;
}

void CopyEngine::FileFailed(const std::string& source, int flags, const char* why) {
  fileOnlyFlags_ |= flags;
  notCopied_.push_back(source + " (" + why + ")");
  job_.notCopied.push_back({source, fileDestinationFolder_, why});
}

bool CopyEngine::StillAtItsPath(File& destination, const std::string& path,
                                const std::string& source) {
  FsResult<FileStatus> open = destination.Status();
  FsResult<FileStatus> named = fs_.Status(path);
  bool same = named.ok() && !named.value.isDirectory();
  if (same && open.ok() && open.value.hasIdentity()) same = named.value.isSameFileAs(open.value);
  if (same) return true;
  Log("\r\n%s was deleted or replaced while it was written\r\n", path.c_str());
  FileFailed(source, RESULT_WRITE_ERROR, "the destination was deleted or replaced");
  return false;
}

bool CopyEngine::IsSafeName(const std::string& name) const {
  // A name from a listing becomes one part of a destination path, never more: no separators,
  // not "." or "..". A backslash is an ordinary character in a local POSIX name.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
    return false;
  }
  if (name.find('/') != std::string::npos) return false;
  return !(networkSource_ && name.find('\\') != std::string::npos);
}

std::string CopyEngine::JoinSource(const std::string& folder, const std::string& name) const {
  // An smb:// folder takes its names percent-encoded, so that a name holding "%" or "#" stays
  // the name it is.
  if (KindOfPath(folder) == PathKind::SmbUrl) return JoinPath(folder, PercentEncode(name));
  return JoinPath(folder, name);
}

std::string CopyEngine::RootNameOf(const std::string& source) {
  std::string name(FileNameOf(source));
  // The same file by UNC path and by URL lands under one name, and resumes.
  return KindOfPath(source) == PathKind::SmbUrl ? PercentDecode(name) : name;
}

int CopyEngine::CreateDestinationFolder(const std::string& folder) {
  // Back to the first level that exists, then forward creating the missing ones.
  std::vector<std::string> missing;
  std::string path = folder;
  for (;;) {
    FsResult<FileStatus> st = fs_.Status(path);
    if (st.ok()) {
      if (!st.value.isDirectory()) return ENOTDIR;
      break;
    }
    if (st.error != ENOENT) return st.error;
    if (IsNetworkPath(path)) {
      // A host or a share is never created; only folders inside a share are.
      std::optional<NetworkPath> net = ParseNetworkPath(path);
      if (!net || net->rest.empty()) return st.error;
    }
    missing.push_back(path);
    std::string parent(ParentOf(path));
    if (parent.empty() || parent == path) break;  // relative: from the current folder on
    path = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const int rc = fs_.CreateFolder(*it);
    if (rc != 0 && rc != EEXIST) return rc;
  }
  return 0;
}

bool CopyEngine::IsOwnSource(const std::string& source, const std::string& destinationPath, bool replaces) {
  // Only a copy that would write over a finished-looking destination pays for reading both.
  switch (CompareFiles(fs_, source, destinationPath, replaces)) {
    case Sameness::Same:
      Log("\r\nrefused: destination %s is the source file itself\r\n", destinationPath.c_str());
      return true;
    case Sameness::Indistinguishable:
      if (!replaces) return false;
      Log("\r\nrefused: destination %s may be the source file itself (same length, times and first "
          "bytes), not written\r\n",
          destinationPath.c_str());
      return true;
    case Sameness::Different: break;
  }
  return false;
}

bool CopyEngine::OverlapsOwnSource(const std::string& source,
                                   const std::string& destinationFolder) {
  if (IsInsideFolder(fs_, destinationFolder, source)) {
    Log("\r\nrefused: destination %s is the source %s or lies inside it\r\n", destinationFolder.c_str(),
        source.c_str());
    return true;
  }
  if (IsInsideFolder(fs_, source, destinationFolder)) {
    Log("\r\nrefused: source %s lies inside the destination %s\r\n", source.c_str(),
        destinationFolder.c_str());
    return true;
  }
  return false;
}

bool CopyEngine::EnterFolderOnce(const std::string& path) {
  FsResult<FileStatus> st = fs_.Status(path);
  if (st.ok() && st.value.hasIdentity()) {
    if (enteredFolders_.insert({st.value.device, st.value.inode}).second) return true;
    Log("passed over %s: a folder already listed (a link)\r\n", path.c_str());
    return false;
  }
  if (scanDepth_ < kMaxDepthWithoutIdentity) return true;
  Log("passed over %s: more than %d folders deep\r\n", path.c_str(),
      kMaxDepthWithoutIdentity);
  return false;
}

void CopyEngine::SortChildren(std::vector<std::unique_ptr<CopyEntry>>& children) {
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    if (a->isFolder() != b->isFolder()) return a->isFolder();
    int byExtension = Extension(a->name).compare(Extension(b->name));
    if (byExtension != 0) return byExtension < 0;
    return a->name.compare(b->name) < 0;
  });
}

std::optional<CopyEntry> CopyEngine::LookUpSource(const std::string& source,
                                                  const std::string& name, int& lastError) {
  const int64_t start = NowSeconds();
  const int64_t deadline = start + job_.reconnectLimit;
  int64_t lastReport = start - 1;
  auto report = [&] {
    const int64_t now = NowSeconds();
    if (now <= lastReport) return;
    Log("from %s  to %s, %4d sec limit...", source.c_str(), fileDestinationFolder_.c_str(),
        SecondsLeft(deadline - now));
    lastReport = now;
  };
  int64_t pause = NextRetryPause(0);
  for (;;) {
    const int64_t attempt = NowSeconds();
    report();
    FsResult<FileStatus> st = fs_.Status(source);
    if (st.ok()) {
      CopyEntry entry;
      entry.attributes = st.value.attributes;
      entry.times = st.value.times;
      entry.size = st.value.isDirectory() ? 0 : st.value.size;
      entry.name = name;
      return entry;
    }
    lastError = st.error;
    if (IsLastingError(st.error) || attempt >= deadline || !job_.running) return std::nullopt;
    PauseBeforeRetry(RetryWait(pause, deadline), report);
    pause = NextRetryPause(pause);
  }
}

int CopyEngine::ScanFolder(CopyEntry& entry, const std::string& path, Totals totals) {
  Log("scanning folder %s", path.c_str());
  int tries = 3;
  size_t bestCount = 0;
  const int64_t deadline = NowSeconds() + job_.reconnectLimit;
  int listingError = 0;
  int64_t pause = NextRetryPause(0);
  for (;;) {
    const int64_t attempt = NowSeconds();
    entry.children.clear();
    listingError = 0;
    FsResult<std::unique_ptr<DirectoryListing>> listing = fs_.List(path);
    if (!listing.ok()) {
      listingError = listing.error;
    } else {
      while (job_.running) {
        std::optional<DirEntry> e = listing.value->Next();
        if (!e) {
          listingError = listing.value->Error();
          break;
        }
        if (!e->name.empty() && e->name[0] == '.') continue;
        auto child = std::make_unique<CopyEntry>();
        child->attributes = e->status.attributes;
        child->times = e->status.times;
        child->size = e->status.isDirectory() ? 0 : e->status.size;
        child->name = e->name;
        entry.children.push_back(std::move(child));
      }
    }
    // A refusal or a folder that is not there ends the listing at once; anything else is
    // asked again less and less often.
    if (IsLastingError(listingError)) break;
    if (listingError != 0) {
      if (entry.children.size() > bestCount) {
        bestCount = entry.children.size();
        --tries;
      }
      PauseBeforeRetry(RetryWait(pause, deadline), nullptr);
      pause = NextRetryPause(pause);
      Log("try limit : %d, errno = %d, left % d sec", tries, listingError,
          SecondsLeft(deadline - attempt));
    }
    if (!(job_.running && tries != 0 && listingError != 0 && attempt < deadline)) break;
  }
  int result = listingError != 0 ? RESULT_SCAN_INCOMPLETE : 0;
  lastListingError_ = listingError;

  // Names that cannot be one part of a path are dropped here, told, and remembered for the
  // source's summary.
  auto& kids = entry.children;
  for (auto it = kids.begin(); it != kids.end();) {
    if (IsSafeName((*it)->name)) {
      ++it;
      continue;
    }
    Log("\r\nrefused entry \"%s\" in %s: not a usable file name\r\n", (*it)->name.c_str(),
        path.c_str());
    ++refusedNames_;
    it = kids.erase(it);
  }
  SortChildren(kids);

  for (size_t i = 0; i < kids.size();) {
    if (!job_.running || result != 0) break;
    const auto& child = kids[i];
    if (child->isFolder()) {
      const std::string childPath = JoinSource(path, child->name);
      if (!EnterFolderOnce(childPath)) {  // neither listed again nor copied
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++scanDepth_;
      result = ScanFolder(*child, childPath, totals);
      --scanDepth_;
      if (totals.folderCount) ++*totals.folderCount;
    } else {
      if (totals.totalBytes) *totals.totalBytes += child->size;
      if (totals.fileCount) ++*totals.fileCount;
    }
    ++i;
  }
  return result;
}

int CopyEngine::CopyTree(const CopyEntry& entry, const std::string& sourceFolder,
                         const std::string& destinationParent) {
  const std::string destination = JoinPath(destinationParent, entry.name);
  fs_.CreateFolder(destination);  // an existing folder, or a failure, shows at the first file
  int result = 0;
  for (const auto& child : entry.children) {
    if (!job_.running || result != 0) break;
    const std::string childSource = JoinSource(sourceFolder, child->name);
    if (child->isFolder()) {
      Log("%s\\\r\n", child->name.c_str());
      result = CopyTree(*child, childSource, destination);
    } else {
      ++job_.fileIndex;
      result = host_.CurrentPartSettings().copyByParts
                   ? CopyPart(*child, childSource, destination)
                   : CopyOneFile(*child, childSource, destination);
    }
  }
  return result;
}

int CopyEngine::CopyThreadMain() {
  job_.skippedChunks = 0;
  job_.jobFlags = 0;
  if (job_.bufferSize < 1024) job_.bufferSize = 1024;
  bool haveMemory = true;
  try {
    buffer_.assign(job_.bufferSize, 0);
    if (job_.checkAfterCopy) {
      checker_ = std::make_unique<ChunkChecker>(job_.bufferSize, job_.running);
      checker_->status = [this](const std::string& line) { host_.LogMessage(LogText(line)); };
    }
  } catch (const std::bad_alloc&) {
    haveMemory = false;
  }
  Log("buf_size = %u bytes\r\n", job_.bufferSize);
  Log("reconnect_limit = %u sec\r\n", job_.reconnectLimit);

  std::string destination = WithoutTrailingSeparator(job_.destination);
  if (destination.empty()) destination = CurrentFolder();
  job_.destination = destination;

  int flags = 0;
  if (!haveMemory) {
    Log("\r\nnot enough memory for buf_size = %u bytes, try a smaller buffer\r\n",
        job_.bufferSize);
    flags = RESULT_WRITE_ERROR;
  }
  job_.jobFlags = flags;
  job_.notCopied.clear();
  std::unique_ptr<CopyEntry> root;
  // Every source is tried, whatever became of the ones before; the job's end names the failed.
  std::vector<std::string> failedSources;
  const std::string jobDestination = destination;
  for (size_t index = 0; index < job_.sources.size(); ++index) {
    if (!haveMemory) break;
    if (!job_.running) break;
    const std::string source = WithoutTrailingSeparator(job_.sources[index]);
    const std::string destination =
        index < job_.destinations.size() && !job_.destinations[index].empty()
            ? WithoutTrailingSeparator(job_.destinations[index])
            : jobDestination;
    fileDestinationFolder_ = destination;
    job_.currentSource = source;
    networkSource_ = IsNetworkPath(source);
    refusedNames_ = 0;
    partSizeRefused_ = false;
    notCopied_.clear();
    fileOnlyFlags_ = 0;
    auto sourceFailed = [&](int sourceFlags, const std::string& why) {
      flags = sourceFlags;
      job_.jobFlags |= flags;
      failedSources.push_back(source);
      job_.notCopied.push_back({source, destination, why});
    };
    job_.fileIndex = 0;
    job_.bytesDone = 0;
    job_.folderCount = 0;
    job_.fileCount = 0;
    job_.totalBytes = 0;
    host_.UpdateProgress(job_);

    // A share root is a folder named after the share, taken without a lookup.
    std::optional<NetworkPath> net = ParseNetworkPath(source);
    const bool shareRoot = net && !net->share.empty() && net->rest.empty();
    // The source's own name becomes one part of the destination path, never more: "..", "."
    // or nothing would put the copy beside or over the destination folder.
    const std::string rootName = shareRoot ? net->share : RootNameOf(source);
    if (!IsSafeName(rootName)) {
      Log("\r\nrefused source %s: \"%s\" is not a usable file name\r\n", source.c_str(),
          rootName.c_str());
      sourceFailed(RESULT_READ_ERROR, "not a usable file name");
      continue;
    }
    root = std::make_unique<CopyEntry>();
    if (shareRoot) {
      root->attributes = ATTR_DIRECTORY;
      root->name = net->share;
    } else {
      int lastError = 0;
      std::optional<CopyEntry> found = LookUpSource(source, rootName, lastError);
      if (!found) {
        Log("\r\nconnection failed, error = %d \r\n", lastError);
        sourceFailed(RESULT_READ_ERROR, ErrorText(lastError));
        continue;
      }
      *root = std::move(*found);
    }

    // A folder copied into itself, or over the tree it lies in, would write its own files:
    // refused before anything is made or written.
    const std::string destinationFolder = JoinPath(destination, root->name);
    if (root->isFolder() && OverlapsOwnSource(source, destinationFolder)) {
      sourceFailed(RESULT_WRITE_ERROR, "the destination overlaps the source");
      continue;
    }
    // A destination folder the user typed is made, with its missing parents, once the source
    // is known not to lie in its way.
    if (int rc = CreateDestinationFolder(destination); rc != 0) {
      Log(rc == ENOTDIR ? "\r\neror opening destination %s: not a folder\r\n"
                        : "\r\neror opening destination %s: the folder cannot be created\r\n",
          destination.c_str());
      sourceFailed(RESULT_WRITE_ERROR, rc == ENOTDIR ? "the destination is not a folder"
                                                     : "the destination folder cannot be created");
      continue;
    }

    const int64_t startSeconds = NowSeconds();
    const int skippedBefore = job_.skippedChunks;
    job_.crcRegister = 0xFFFFFFFFu;
    job_.errorsCounter = 0;
    if (root->isFolder()) {
      // Each real folder is listed once; the destination is never walked as part of the source.
      enteredFolders_.clear();
      scanDepth_ = 0;
      for (const std::string& folder : {destinationFolder, source}) {
        FsResult<FileStatus> st = fs_.Status(folder);
        if (st.ok() && st.value.hasIdentity()) {
          enteredFolders_.insert({st.value.device, st.value.inode});
        }
      }
      Totals totals{&job_.totalBytes, &job_.fileCount, &job_.folderCount};
      flags = ScanFolder(*root, source, totals);
      if (shareRoot && root->children.empty() && (flags & RESULT_SCAN_INCOMPLETE)) {
        Log("\r\nconnection failed, error = %d \r\n", lastListingError_);
        sourceFailed(RESULT_READ_ERROR, ErrorText(lastListingError_));
        continue;
      }
      Log("total size = %lld bytes, %4llu mb, files : %d, folders : %d\r\n",
          static_cast<long long>(job_.totalBytes),
          static_cast<unsigned long long>(job_.totalBytes) >> 20, job_.fileCount, job_.folderCount);
      Log("copying from \"%s\" to \"%s\" ...\r\n", source.c_str(), destination.c_str());
      flags |= CopyTree(*root, source, destination);
    } else {
      job_.fileCount = 1;
      job_.fileIndex = 1;
      job_.totalBytes = root->size;
      Log("total size = %lld bytes, %4llu mb, destination : %s\r\n",
          static_cast<long long>(root->size), static_cast<unsigned long long>(root->size) >> 20,
          destination.c_str());
      flags = host_.CurrentPartSettings().copyByParts ? CopyPart(*root, source, destination)
                                                       : CopyOneFile(*root, source, destination);
    }
    if (partSizeRefused_) {
      // Its own line said it all: no summary follows that would speak of the disk.
      sourceFailed(RESULT_WRITE_ERROR, "part size 0 is not allowed");
      continue;
    }
    if (refusedNames_ != 0) flags |= RESULT_SCAN_INCOMPLETE;
    // A walk that stopped at a file left the rest of the source behind: the whole source is
    // what a retry takes again (what is already there is kept and resumed).
    if (job_.running && (flags & (RESULT_READ_ERROR | RESULT_WRITE_ERROR | RESULT_SCAN_INCOMPLETE))) {
      job_.notCopied.push_back({source, destination,
                                (flags & RESULT_READ_ERROR)    ? "read error, try again later"
                                : (flags & RESULT_WRITE_ERROR) ? "write error"
                                                               : "folder listing incomplete"});
    }
    flags |= fileOnlyFlags_;
    // Zeros written in place of data leave the copy resumable but not whole: never a success.
    const bool skipped = job_.skippedChunks != skippedBefore;
    if (skipped) flags |= RESULT_CHUNK_SKIPPED;

    const int64_t elapsed = NowSeconds() - startSeconds;
    Log("time taken : %u min, %2u sec\r\n", static_cast<unsigned>(elapsed / 60),
        static_cast<unsigned>(elapsed % 60));
    // With skipped blocks the CRC is that of the bytes written, zeros included, and says so.
    Log(job_.running ? (skipped ? "\r\ndone, crc32 = 0x%08x of the bytes written (skipped blocks as zeros), errors fixed : %d\r\n"
                                : "\r\ndone, crc32 = 0x%08x, errors fixed : %d\r\n")
                     : (skipped ? "\r\ncanceled, crc32 = 0x%08x of the bytes written (skipped blocks as zeros), errors fixed : %d\r\n"
                                : "\r\ncanceled, crc32 = 0x%08x, errors fixed : %d\r\n"),
        ~job_.crcRegister, job_.errorsCounter);
    if (flags == 0 && job_.running) {
      Log(job_.errorsCounter != 0
              ? "\r\nall files copyed, but errors encountered, some files may be corrupt\r\n"
              : "\r\nsuccesfully copyed\r\n");
    }
    if (skipped && job_.running) {
      Log("\r\nnot all blocks could be read: they are zeros for now, copy again to re-read them\r\n");
    }
    if (job_.skippedChunks != 0) Log("%d blocks skipped\r\n", job_.skippedChunks);
    if (flags & RESULT_SCAN_INCOMPLETE) Log("errors while scanning folders, some files may be missed\r\n");
    if (flags & RESULT_READ_ERROR) Log("read error, try again later\r\n");
    if (flags & RESULT_WRITE_ERROR) {
      Log("write error (not enough disk space/access denied/file opened by another program ?)\r\n");
    }
    for (const std::string& file : notCopied_) Log("not copied : %s\r\n", file.c_str());
    job_.jobFlags |= flags;
    if (flags != 0) failedSources.push_back(source);
  }
  if (job_.sources.size() > 1 && !failedSources.empty()) {
    Log("\r\nsources not copied : %zu of %zu\r\n", failedSources.size(), job_.sources.size());
    for (const std::string& s : failedSources) Log("%s\r\n", s.c_str());
  }

  if (job_.running) host_.JobEnded();
  buffer_.clear();
  buffer_.shrink_to_fit();
  checker_.reset();
  root.reset();
  job_.threadFinished = true;
  return flags;
}

}  // namespace lan::fetchwise
