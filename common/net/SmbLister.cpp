#include "common/net/SmbLister.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "common/fs/SmbFileSystem.h"
#include "common/paths/Paths.h"

extern char** environ;

namespace lan {
namespace {

constexpr const char* kHelperName = "lanorama-smb-lister";

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(PercentDecode(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return !line.empty();
}

std::string HelperPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  const std::string path = dir + "/" + kHelperName;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

class VectorListing final : public DirectoryListing {
 public:
  explicit VectorListing(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}
  std::optional<DirEntry> Next() override {
    if (next_ >= entries_.size()) return std::nullopt;
    return std::move(entries_[next_++]);
  }
  int Error() const override { return 0; }

 private:
  std::vector<DirEntry> entries_;
  size_t next_ = 0;
};

void Answer(FILE* out, DirectoryListing& listing) {
  while (std::optional<DirEntry> e = listing.Next()) {
    std::fprintf(out, "E\t%d\t%lld\t%u\t%lld\t%s\t%s\n", static_cast<int>(e->kind),
                 static_cast<long long>(e->status.size), e->status.attributes,
                 static_cast<long long>(e->status.times.lastWrite), PercentEncode(e->name).c_str(),
                 PercentEncode(e->comment).c_str());
  }
  std::fprintf(out, "Z\t%d\n", listing.Error());
}

}  // namespace

std::unique_ptr<SmbLister> SmbLister::Start(const std::optional<SmbCredentials>& credentials) {
  const std::string helper = HelperPath();
  if (helper.empty()) return nullptr;
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  if (rc != 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return nullptr;
  }
  std::unique_ptr<SmbLister> lister(new SmbLister(pid, fdopen(toChild[1], "w"), fdopen(fromChild[0], "r")));
  if (credentials) {
    std::fprintf(lister->to_, "C\t%s\t%s\t%s\n", PercentEncode(credentials->workgroup).c_str(),
                 PercentEncode(credentials->user).c_str(), PercentEncode(credentials->password).c_str());
  }
  return lister;
}

SmbLister::~SmbLister() {
  if (to_) std::fclose(to_);  // the helper ends at the end of its input
  if (from_) std::fclose(from_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

void SmbLister::SetHostAddress(const std::string& host, const std::string& address) {
  std::fprintf(to_, "A\t%s\t%s\n", PercentEncode(host).c_str(), PercentEncode(address).c_str());
}

FsResult<std::vector<DirEntry>> SmbLister::Request(const std::string& line) {
  FsResult<std::vector<DirEntry>> r;
  if (std::fputs(line.c_str(), to_) < 0 || std::fflush(to_) != 0) return {{}, EPIPE};
  std::string answer;
  while (ReadLine(from_, answer)) {
    std::vector<std::string> f = Fields(answer);
    if (f[0] == "Z") {
      r.error = f.size() > 1 ? std::atoi(f[1].c_str()) : EIO;
      return r;
    }
    if (f[0] != "E" || f.size() < 7) continue;
    DirEntry e;
    e.kind = static_cast<EntryKind>(std::atoi(f[1].c_str()));
    e.status.size = std::atoll(f[2].c_str());
    e.status.attributes = static_cast<uint32_t>(std::strtoul(f[3].c_str(), nullptr, 10));
    e.status.times.lastWrite = std::atoll(f[4].c_str());
    e.name = f[5];
    e.comment = f[6];
    r.value.push_back(std::move(e));
  }
  return {{}, EPIPE};  // the helper went away
}

FsResult<std::vector<DirEntry>> SmbLister::Shares(const std::string& host) {
  return Request("S\t" + PercentEncode(host) + "\n");
}

FsResult<std::unique_ptr<DirectoryListing>> SmbLister::List(const std::string& folder) {
  FsResult<std::vector<DirEntry>> r = Request("L\t" + PercentEncode(folder) + "\n");
  if (!r.ok()) return {nullptr, r.error};
  return {std::make_unique<VectorListing>(std::move(r.value)), 0};
}

int SmbLister::Serve(FILE* in, FILE* out) {
  std::shared_ptr<SmbCredentialsProvider> credentials = std::make_shared<GuestCredentials>();
  std::unique_ptr<SmbFileSystem> fs;
  std::string line;
  while (ReadLine(in, line)) {
    std::vector<std::string> f = Fields(line);
    if (f[0] == "C" && f.size() >= 4 && !fs) {
      credentials = std::make_shared<FixedCredentials>(SmbCredentials{f[1], f[2], f[3]});
    } else if (f[0] == "A" && f.size() >= 3) {
      SmbFileSystem::SetHostAddress(f[1], f[2]);
    } else if ((f[0] == "S" || f[0] == "L") && f.size() >= 2) {
      if (!fs) fs = std::make_unique<SmbFileSystem>(credentials);
      auto listing = fs->List(f[0] == "S" ? "\\\\" + f[1] : f[1]);
      if (listing.ok()) {
        Answer(out, *listing.value);
      } else {
        std::fprintf(out, "Z\t%d\n", listing.error);
      }
      std::fflush(out);
    }
  }
  return 0;
}

}  // namespace lan
