#include "lanorama/engine/HostEntry.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/paths/Paths.h"

namespace lan::lanorama {

namespace {

constexpr int kBelowNormalNice = 5;
constexpr size_t kMaxComment = 63;  // characters of a share's comment that are kept

// The first `count` characters of a UTF-8 text, never part of one.
std::string FirstCharacters(const std::string& utf8, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    if (starts && characters++ == count) return utf8.substr(0, i);
  }
  return utf8;
}

// The system's words for an error ("Input/output error").
std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

const char* const kStoppedBeforeReason = "the search was stopped before this host was searched";
const char* const kStoppedDuringReason = "the search was stopped while this host was searched; results are partial";

std::string HostSkipReason(int error) {
  switch (error) {
    case 0: return "gave no list of its shares";
    case ETIMEDOUT: return "did not answer; given up after the time-out";
    case ECONNREFUSED: return "refused the connection";
    case EACCES: case EPERM: return "refused access (also as guest)";
    case EHOSTUNREACH: case ENETUNREACH: case EHOSTDOWN: case ENETDOWN: return "could not be reached";
    case EINVAL: return "could not be found by its name";
    case ECONNRESET: case ECONNABORTED: case ENOTCONN: case EPIPE: return "dropped the connection";
    case ECANCELED: return kStoppedBeforeReason;
    default: return "its shares could not be listed (" + ErrorText(error) + ")";
  }
}

std::string HostLostReason(int error) {
  switch (error) {
    case ETIMEDOUT: return "stopped answering during the search; given up after the time-out; results are partial";
    case ECANCELED: return kStoppedDuringReason;
    default: return "dropped the connection during the search; results are partial";
  }
}

std::string ShareSkipReason(int error) {
  switch (error) {
    case EACCES: case EPERM: return "access denied";
    case ENOENT: case ENODEV: case ENXIO: return "gone from the host";
    case ENOTDIR: return "not a folder";
    default: return "could not be opened (" + ErrorText(error) + ")";
  }
}

HostEntry::~HostEntry() {
  if (worker_.joinable()) worker_.join();
}

void HostEntry::StartWorker(const SearchContext& context) {
  worker_ = std::thread([this, context] {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kBelowNormalNice);
    HostWorker(context);
  });
}

void HostEntry::HostWorker(const SearchContext& context) {
  state = HOST_RUNNING;
  results.clear();
  lostError_ = 0;
  cutShort_ = false;
  try {
    int error = 0;
    std::optional<ShareListing> listing = context.network.ListSharesOrError(info_, context.stop, error);
    if (!listing) {
      // Once stopped, a failure is the stop's doing (a listing helper cut off, or ended with us).
      Skipped(context, "", context.stop ? kStoppedBeforeReason : HostSkipReason(error));
    } else {
      const int kind = context.scheme.scheme().listKind;
      for (const ShareInfo& share : listing->shares) {
        if (context.stop) {
          cutShort_ = true;
          break;
        }
        // Names ending in "$" are the server's own (IPC$, ADMIN$, C$) or hidden on purpose; the
        // computer's share list never shows them.
        if (share.name.empty() || share.name.back() == '$') continue;
        if (!context.scheme.ShareFits(share.name)) continue;
        const std::string path = remoteName() + "\\" + share.name;
        if (kind == LIST_SHARES) {
          results.push_back(MakeShareRecord(context.pool, path, FirstCharacters(share.comment, kMaxComment)));
        } else if (kind == LIST_FILES && share.disk && listing->files != nullptr) {
          if (!WalkShare(context, *listing->files, path) || cutShort_) break;
        }
      }
      if (cutShort_) {
        Skipped(context, "", kStoppedDuringReason);
      } else if (lostError_ != 0) {
        Skipped(context, "", HostLostReason(lostError_));
      }
    }
  } catch (...) {
    context.observer.ShowError("Error while getting hostnames", "");
  }
  if (context.report != nullptr) context.report->Finished(this);
  // Completion, always: every write to results happens before the state says so.
  --context.remainingHosts;
  state = HOST_FINISHED;
  context.completion.release();
}

void HostEntry::Skipped(const SearchContext& context, const std::string& share, std::string reason) const {
  if (context.report != nullptr) context.report->Skipped({info_.name, share, std::move(reason)});
}

bool HostEntry::WalkShare(const SearchContext& context, FileSystem& files, const std::string& share) {
  ShareWalk walk{files, {}, {}, false, 0, 0, false, nullptr};
  FsResult<FileStatus> root = files.Status(share);
  std::optional<FolderPrefetch::Identity> rootIdentity;
  if (root.ok() && root.value.hasIdentity()) {
    rootIdentity = FolderPrefetch::Identity{root.value.device, root.value.inode};
    walk.entered.insert(*rootIdentity);
  }
  if (IsHostLostError(root.error)) {
    walk.Lose(root.error);
  } else {
    // Where the host can list several folders at once, helpers fetch listings ahead of the walk.
    std::optional<FolderPrefetch> ahead;
    if (files.ListingsAtOnce() > 1) {
      ahead.emplace(files, share, rootIdentity, context.stop, kMaxDepth);
      walk.ahead = &*ahead;
    }
    WalkFolder(context, walk, share);
  }
  if (walk.cutShort || (context.stop && walk.hostLost)) {
    cutShort_ = true;
  } else if (walk.hostLost) {
    lostError_ = walk.lostError;
  } else if (walk.rootError != 0) {
    const std::string prefix = remoteName() + "\\";
    Skipped(context, share.starts_with(prefix) ? share.substr(prefix.size()) : share,
            ShareSkipReason(walk.rootError));
  }
  return !walk.hostLost;
}

void HostEntry::WalkFolder(const SearchContext& context, ShareWalk& walk, const std::string& folder) {
  if (static_cast<int>(walk.listingsAbove.size()) >= kMaxDepth) return;
  try {
    FolderListing listing = walk.ahead != nullptr ? walk.ahead->Take(folder)
                                                  : FolderPrefetch::Fetch(walk.files, folder, context.stop);
    if (context.stop) {  // the listing may have been cut short too
      walk.cutShort = true;
      return;
    }
    if (listing.error != 0) {  // no access, gone, not a folder: passed over (a share's root is told)
      if (IsHostLostError(listing.error)) walk.Lose(listing.error);
      if (walk.listingsAbove.empty()) walk.rootError = listing.error;
      return;
    }
    const std::vector<DirEntry>& entries = listing.entries;
    if (IsHostLostError(listing.readError)) walk.Lose(listing.readError);
    // A folder that lists exactly as one it lies in is that folder again, reached through a
    // link the server gives no file id for.
    const uint64_t signature = FolderPrefetch::Signature(entries);
    if (std::find(walk.listingsAbove.begin(), walk.listingsAbove.end(), signature) != walk.listingsAbove.end()) {
      return;
    }
    walk.listingsAbove.push_back(signature);
    for (const DirEntry& e : entries) {
      if (context.stop) {
        walk.cutShort = true;
        break;
      }
      // Names are data: one that could not be one part of a path is passed over.
      if (!IsPlainName(e.name)) continue;
      const std::string path = folder + "\\" + e.name;
      if (e.kind == EntryKind::Directory || e.status.isDirectory()) {
        if (walk.hostLost) continue;
        // Each real folder is entered once, however many links lead to it.
        FileStatus identity = e.status;
        if (!identity.hasIdentity()) {
          FsResult<FileStatus> st = walk.files.Status(path);
          if (st.ok()) identity = st.value;
          if (IsHostLostError(st.error)) walk.Lose(st.error);
          if (walk.hostLost) continue;
        }
        if (identity.hasIdentity() && !walk.entered.insert({identity.device, identity.inode}).second) continue;
        WalkFolder(context, walk, path);
        continue;
      }
      const uint64_t size = static_cast<uint64_t>(e.status.size);
      if (context.scheme.FileFits(e.name, size)) {
        results.push_back(MakeFileRecord(context.pool, path, size, FileTimeFromUnixNs(e.status.times.lastWrite)));
      }
    }
    walk.listingsAbove.pop_back();
  } catch (...) {
    context.observer.ShowError(folder, "Critical Error while searching in");
  }
}

}  // namespace lan::lanorama
