#include "lanorama/engine/HostEntry.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/paths/Paths.h"

namespace lan::lanorama {

namespace {
constexpr int kBelowNormalNice = 5;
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
  try {
    std::optional<ShareListing> listing = context.network.ListShares(info_);
    if (listing) {
      const int kind = context.scheme.scheme().listKind;
      for (const ShareInfo& share : listing->shares) {
        if (context.stop) break;
        if (!context.scheme.ShareFits(share.name)) continue;
        const std::string path = remoteName() + "\\" + share.name;
        if (kind == LIST_SHARES) {
          results.push_back(MakeShareRecord(context.pool, path, share.comment.substr(0, 63)));
        } else if (kind == LIST_FILES && share.disk && listing->files != nullptr) {
          WalkFolder(context, *listing->files, path);
        }
      }
    }
  } catch (...) {
    context.observer.ShowError("Error while getting hostnames", "");
  }
  // Completion, always: every write to results happens before the state says so.
  --context.remainingHosts;
  state = HOST_FINISHED;
  context.completion.release();
}

void HostEntry::WalkFolder(const SearchContext& context, FileSystem& files,
                           const std::string& folder) {
  try {
    auto listing = files.List(folder);
    if (!listing.ok()) return;  // no access, gone, not a folder: skipped silently
    while (!context.stop) {
      std::optional<DirEntry> e = listing.value->Next();
      if (!e) break;
      // Names are data: one that could not be one part of a path is passed over.
      if (!IsPlainName(e->name)) continue;
      if (e->kind == EntryKind::Directory || e->status.isDirectory()) {
        WalkFolder(context, files, folder + "\\" + e->name);
        continue;
      }
      const uint64_t size = static_cast<uint64_t>(e->status.size);
      if (context.scheme.FileFits(e->name, size)) {
        results.push_back(MakeFileRecord(context.pool, folder + "\\" + e->name, size,
                                         FileTimeFromUnixNs(e->status.times.lastWrite)));
      }
    }
  } catch (...) {
    context.observer.ShowError(folder, "Critical Error while searching in");
  }
}

}  // namespace lan::lanorama
