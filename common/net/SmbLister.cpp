#include "common/net/SmbLister.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "common/fs/SmbFileSystem.h"
#include "common/net/SmbListerProtocol.h"
#include "common/paths/Paths.h"

extern char** environ;

namespace lan {
namespace {

constexpr const char* kHelperName = "lanorama-smb-lister";
constexpr int kStopCheckMs = 100;  // how often a waiting request looks at the stop flag
constexpr int kExitGraceMs = 1000;  // how long a helper may take to end after its input ends

using Steady = std::chrono::steady_clock;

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
  // Beside the program, or one folder up for the copiers, which live in Utils/ beside Lanorama.
  for (const std::string& path : {dir + "/" + kHelperName, dir.substr(0, dir.rfind('/')) + "/" + kHelperName}) {
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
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

void AnswerEntry(FILE* out, const DirEntry& e) { std::fputs(ListerEntryLine(e).c_str(), out); }

// A folder's entries; each sub-folder carries the identity of the folder it leads to, so that
// the walk can tell a link back to an ancestor from a new folder.
void AnswerListing(FILE* out, SmbFileSystem& fs, const std::string& folder, DirectoryListing& listing) {
  while (std::optional<DirEntry> e = listing.Next()) {
    if ((e->kind == EntryKind::Directory || e->status.isDirectory()) && !e->status.hasIdentity()) {
      FsResult<FileStatus> st = fs.Status(folder + "\\" + e->name);
      if (st.ok()) {
        e->status.device = st.value.device;
        e->status.inode = st.value.inode;
      }
    }
    AnswerEntry(out, *e);
  }
  std::fputs(ListerEndLine(listing.Error()).c_str(), out);
}

}  // namespace

std::unique_ptr<SmbLister> SmbLister::Start(const std::optional<SmbCredentials>& credentials,
                                            const std::atomic<bool>* stop) {
  const std::string helper = HelperPath();
  if (helper.empty()) return nullptr;
  // A socket pair rather than pipes: writes to a helper that died fail with EPIPE
  // (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
  // A process group of its own: Ctrl+C on the terminal is the program's to handle (it stops
  // the search), not a signal that kills the helpers under a walk.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    return nullptr;
  }
  std::unique_ptr<SmbLister> lister(new SmbLister(pid, sv[0], stop));
  if (credentials) {
    lister->Send(ListerRequestLine({"C", {credentials->workgroup, credentials->user, credentials->password}}));
  }
  return lister;
}

SmbLister::~SmbLister() {
  if (pid_ <= 0) return;
  if (stop_ == nullptr || !*stop_) {
    shutdown(fd_, SHUT_WR);  // the helper ends at the end of its input ...
    const auto deadline = Steady::now() + std::chrono::milliseconds(kExitGraceMs);
    while (Steady::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (pid_ > 0) GiveUp(ECANCELED);  // ... or is ended: its server may not answer a goodbye
  if (fd_ >= 0) close(fd_);
}

void SmbLister::GiveUp(int error) {
  if (lost_ == 0) lost_ = error;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
}

bool SmbLister::Send(const std::string& line) {
  if (lost_ != 0) return false;
  size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      GiveUp(EPIPE);  // the helper went away
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool SmbLister::ReadAnswerLine(std::string& line) {
  auto heard = Steady::now();
  for (;;) {
    if (lost_ != 0) return false;
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (stop_ != nullptr && *stop_) {
      GiveUp(ECANCELED);
      return false;
    }
    const auto silentMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - heard).count();
    if (silentMs >= kSilenceMs) {
      GiveUp(ETIMEDOUT);  // a hung helper or a server that stopped answering
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(kStopCheckMs, kSilenceMs - silentMs)));
    if (ready < 0 && errno != EINTR) {
      GiveUp(EPIPE);
      return false;
    }
    if (ready <= 0) continue;
    char buf[8192];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      GiveUp(EPIPE);  // the helper died
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    heard = Steady::now();
  }
}

void SmbLister::SetHostAddress(const std::string& host, const std::string& address) {
  Send(ListerRequestLine({"A", {host, address}}));
}

FsResult<std::vector<DirEntry>> SmbLister::Request(const std::string& line) {
  FsResult<std::vector<DirEntry>> r;
  if (!Send(line)) return {{}, lost_};
  std::string answer;
  while (ReadAnswerLine(answer)) {
    std::optional<ListerAnswer> a = ParseListerAnswer(answer);
    if (!a) continue;
    if (a->end) {
      r.error = a->error;
      // A server that let a request time out is not asked again: the host is lost.
      if (r.error == ETIMEDOUT) GiveUp(ETIMEDOUT);
      return r;
    }
    r.value.push_back(std::move(a->entry));
  }
  return {{}, lost_};
}

FsResult<std::vector<DirEntry>> SmbLister::Shares(const std::string& host) {
  return Request(ListerRequestLine({"S", {host}}));
}

FsResult<std::unique_ptr<DirectoryListing>> SmbLister::List(const std::string& folder) {
  FsResult<std::vector<DirEntry>> r = Request(ListerRequestLine({"L", {folder}}));
  if (!r.ok()) return {nullptr, r.error};
  return {std::make_unique<VectorListing>(std::move(r.value)), 0};
}

FsResult<FileStatus> SmbLister::Status(const std::string& path) {
  FsResult<std::vector<DirEntry>> r = Request(ListerRequestLine({"T", {path}}));
  if (!r.ok()) return {{}, r.error};
  if (r.value.empty()) return {{}, EIO};
  return {r.value.front().status, 0};
}

int SmbLister::Serve(FILE* in, FILE* out) {
  std::shared_ptr<SmbCredentialsProvider> credentials = std::make_shared<GuestCredentials>();
  std::unique_ptr<SmbFileSystem> fs;
  std::string line;
  while (ReadLine(in, line)) {
    const std::optional<ListerRequest> request = ParseListerRequest(line);
    if (!request) continue;
    const std::string& word = request->word;
    const std::vector<std::string>& f = request->arguments;
    if (word == "C") {
      if (!fs) credentials = std::make_shared<FixedCredentials>(SmbCredentials{f[0], f[1], f[2]});
    } else if (word == "A") {
      SmbFileSystem::SetHostAddress(f[0], f[1]);
    } else {
      if (!fs) fs = std::make_unique<SmbFileSystem>(credentials);
      if (word == "T") {
        FsResult<FileStatus> st = fs->Status(f[0]);
        if (st.ok()) {
          DirEntry e;
          e.kind = EntryKind::Other;
          e.status = st.value;
          AnswerEntry(out, e);
        }
        std::fputs(ListerEndLine(st.error).c_str(), out);
      } else {
        const std::string folder = word == "S" ? "\\\\" + f[0] : f[0];
        auto listing = fs->List(folder);
        if (!listing.ok()) {
          std::fputs(ListerEndLine(listing.error).c_str(), out);
        } else if (word == "S") {
          while (std::optional<DirEntry> e = listing.value->Next()) AnswerEntry(out, *e);
          std::fputs(ListerEndLine(listing.value->Error()).c_str(), out);
        } else {
          AnswerListing(out, *fs, folder, *listing.value);
        }
      }
      if (std::fflush(out) != 0) return 1;  // nobody listens any more
    }
  }
  return 0;
}

}  // namespace lan
