#include "common/fs/SmbFileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

#include "common/fs/SmbLibrary.h"
#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan {

namespace {
class Context;
}

struct SmbFileSystem::Shared {
  std::shared_ptr<SmbCredentialsProvider> credentials;
  std::shared_ptr<Context> context;  // made on first use, under the library lock
};

namespace {

// Only called once a context exists, which needs the library.
const SmbLibrary& Smb() { return *SmbLibrary::Get(); }

// Samba's client libraries keep per-call scratch frames ("talloc stack frames") in one
// process-wide stack: two threads inside the library at once corrupt it, even on separate
// contexts. Debian's build exports no way to make that stack per-thread, so every library call
// is serialised on one lock. That lock is also what lets the threads of one file system share
// its context: no two of them are ever inside it at once.
struct Library {
  std::recursive_mutex mutex;
};

Library& TheLibrary() {
  static Library* library = new Library;  // never freed: exiting threads free contexts late
  return *library;
}

std::recursive_mutex& LibraryMutex() { return TheLibrary().mutex; }

// Held around every library call.
class LibraryCall {
 public:
  LibraryCall() : lock_(TheLibrary().mutex) {}

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// Host name -> address, and back, for hosts no name service knows.
struct HostTable {
  std::mutex mutex;
  std::map<std::string, std::string> addressByName;  // lower-cased names
  std::map<std::string, std::string> nameByAddress;
};

HostTable& Hosts() {
  static HostTable table;
  return table;
}

std::string NameForServer(const std::string& server) {
  HostTable& t = Hosts();
  std::lock_guard lock(t.mutex);
  auto it = t.nameByAddress.find(server);
  return it == t.nameByAddress.end() ? server : it->second;
}

void CopyField(char* out, int size, const std::string& value) {
  if (size <= 0) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", value.c_str());
}

// The library context of one SmbFileSystem, shared by all its threads and files: a new
// connection costs a server process and some 60 ms, so the library's connections are reused by
// every later call. It keeps one per host and share (its one-share-per-server option, which
// would move one session from share to share, reconnects to the old share in Samba 4.17). So
// that a walk of many shares does not keep a server process per share, each host keeps the
// connections of its two most recently entered shares; older ones are closed as soon as no
// file is open on them.
class Context {
 public:
  explicit Context(std::shared_ptr<SmbCredentialsProvider> credentials)
      : credentials_(std::move(credentials)) {
    std::lock_guard lock(LibraryMutex());
    if (SmbLibrary::Get() == nullptr) return;  // not installed: every call fails with ENOSYS
    ctx_ = Smb().smbc_new_context();
    if (ctx_ == nullptr) return;
    Smb().smbc_setDebug(ctx_, 0);
    Smb().smbc_setOptionUserData(ctx_, this);
    Smb().smbc_setFunctionAuthDataWithContext(ctx_, Authenticate);
    Smb().smbc_setOptionFullTimeNames(ctx_, 1);
    Smb().smbc_setTimeout(ctx_, 10000);
    if (Smb().smbc_init_context(ctx_) == nullptr) {
      Smb().smbc_free_context(ctx_, 1);
      ctx_ = nullptr;
      return;
    }
    add_ = Smb().smbc_getFunctionAddCachedServer(ctx_);
    remove_ = Smb().smbc_getFunctionRemoveCachedServer(ctx_);
    Smb().smbc_setFunctionAddCachedServer(ctx_, Added);
    Smb().smbc_setFunctionRemoveCachedServer(ctx_, Removed);
  }
  ~Context() {
    if (ctx_ == nullptr) return;
    std::lock_guard lock(LibraryMutex());
    Smb().smbc_free_context(ctx_, 1);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  SMBCCTX* get() const { return ctx_; }

  // The credentials for a new connection; guest where the library context has no Context
  // (the browse-list one).
  static void Authenticate(SMBCCTX* ctx, const char* server, const char* share, char* workgroup,
                           int workgroupSize, char* user, int userSize, char* password,
                           int passwordSize) {
    Context* self = Of(ctx);
    std::optional<SmbCredentials> creds;
    if (self != nullptr && self->credentials_) {
      creds = self->credentials_->CredentialsFor(NameForServer(server ? server : ""), share ? share : "");
    }
    if (creds) {
      if (!creds->workgroup.empty()) CopyField(workgroup, workgroupSize, creds->workgroup);
      CopyField(user, userSize, creds->user);
      CopyField(password, passwordSize, creds->password);
    } else {
      CopyField(user, userSize, "guest");
      CopyField(password, passwordSize, "");
    }
  }

  // Before a call on a path of `host` and `share`: that share becomes the host's most recent
  // one, and connections of the host's older shares are closed unless a file is open on them.
  void Entering(const std::string& host, const std::string& share) {
    const std::string h = ToLowerUtf8(host);
    const std::string s = ShareKey(share);
    std::list<Connection> entered;
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (it->host == h && it->share == s) entered.splice(entered.end(), connections_, it);
      it = next;
    }
    connections_.splice(connections_.end(), entered);
    std::vector<std::string> newer;  // the host's other shares, most recent first
    std::vector<SMBCSRV*> older;
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
      if (it->host != h || it->share == s) continue;
      if (std::find(newer.begin(), newer.end(), it->share) != newer.end()) continue;
      if (newer.size() < kOtherSharesKept) {
        newer.push_back(it->share);
      } else {
        older.push_back(it->server);
      }
    }
    // The library refuses (and keeps the connection) while a file or listing is open on it.
    for (SMBCSRV* server : older) Smb().smbc_getFunctionRemoveUnusedServer(ctx_)(ctx_, server);
  }

 private:
  static constexpr size_t kOtherSharesKept = 1;  // a copy between two shares of one host keeps both

  struct Connection {
    std::string host;   // lower-cased
    std::string share;  // lower-cased; the host's IPC$ for its share list
    SMBCSRV* server;
  };

  static std::string ShareKey(const std::string& share) {
    return share.empty() ? "ipc$" : ToLowerUtf8(share);
  }

  static Context* Of(SMBCCTX* ctx) { return static_cast<Context*>(Smb().smbc_getOptionUserData(ctx)); }

  // The library's own server cache, watched: which connection serves which host and share.
  static int Added(SMBCCTX* ctx, SMBCSRV* server, const char* host, const char* share,
                   const char* workgroup, const char* user) {
    Context* self = Of(ctx);
    const int rc = self->add_(ctx, server, host, share, workgroup, user);
    if (rc == 0) self->connections_.push_back({ToLowerUtf8(host ? host : ""), ShareKey(share ? share : ""), server});
    return rc;
  }
  static int Removed(SMBCCTX* ctx, SMBCSRV* server) {
    Context* self = Of(ctx);
    self->connections_.remove_if([server](const Connection& c) { return c.server == server; });
    return self->remove_(ctx, server);
  }

  std::shared_ptr<SmbCredentialsProvider> credentials_;
  SMBCCTX* ctx_ = nullptr;
  smbc_add_cached_srv_fn add_ = nullptr;
  smbc_remove_cached_srv_fn remove_ = nullptr;
  std::list<Connection> connections_;  // least recently entered first
};

// The file system's context, made on first use; nothing when the library cannot be had.
std::shared_ptr<Context> ContextOf(SmbFileSystem::Shared& shared) {
  if (!shared.context) {
    auto made = std::make_shared<Context>(shared.credentials);
    if (made->get() == nullptr) return nullptr;
    shared.context = std::move(made);
  }
  return shared.context;
}

// A connection that the server closed since its last use (a restarted server) fails its next
// call at once, and the library then drops it: such a call is worth one more try, which
// connects anew. A call that timed out is not tried again.
bool ConnectionWasGone(int error) {
  return error == ECONNABORTED || error == ECONNRESET || error == EPIPE || error == ENOTCONN;
}

template <class Call>
auto Reconnecting(Call call) {
  errno = 0;
  auto result = call();
  bool failed;
  if constexpr (std::is_pointer_v<decltype(result)>) {
    failed = result == nullptr;
  } else {
    failed = result < 0;
  }
  if (failed && ConnectionWasGone(errno)) {
    errno = 0;
    result = call();
  }
  return result;
}

// What a call on one path needs: its URL and the context, entered for its host and share.
struct Target {
  std::string url;
  std::shared_ptr<Context> context;
  SMBCCTX* ctx = nullptr;
  int error = 0;
};

Target TargetFor(SmbFileSystem::Shared& shared, const std::string& path) {
  Target t;
  t.url = SmbFileSystem::UrlFor(path);
  std::optional<NetworkPath> parsed = ParseNetworkPath(t.url);
  if (t.url.empty() || !parsed) {
    // A path that names no file of a share (one that climbs out of its share): nothing waits
    // to be found there. (The library's own EINVAL, a host name it cannot resolve now, may.)
    t.error = ENOENT;
    return t;
  }
  t.context = ContextOf(shared);
  if (!t.context) {
    t.error = ENOSYS;
    return t;
  }
  t.context->Entering(parsed->host, parsed->share);
  t.ctx = t.context->get();
  return t;
}

FileTimeNs ToNs(const struct timespec& t) {
  return static_cast<FileTimeNs>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int LastError() { return errno != 0 ? errno : EIO; }

// The library's device number hashes the server and share as typed; ours hashes them as the
// server knows them (the host's address where we know it, and case-insensitively), so that
// every spelling of one share gets one number.
uint64_t ShareDevice(const NetworkPath& share) {
  const uint64_t device = std::hash<std::string>{}(ToLowerUtf8(share.host) + '\\' + ToLowerUtf8(share.share));
  return device == 0 ? 1 : device;
}

// Who a file is over SMB: its share's number and the file id the server gives (none without).
void SetIdentity(FileStatus& status, const std::optional<NetworkPath>& share, ino_t fileId) {
  if (!share || fileId == 0) return;
  status.device = ShareDevice(*share);
  status.inode = fileId;
}

// The library folds a file's DOS attributes into the mode it reports: no write bit for
// read-only, the owner's, group's and others' execute bits for archive, system and hidden.
uint32_t DosAttributesFromMode(mode_t mode) {
  uint32_t a = 0;
  if (S_ISDIR(mode)) a |= ATTR_DIRECTORY;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= ATTR_READONLY;
  if (!S_ISDIR(mode)) {
    if (mode & S_IXUSR) a |= ATTR_ARCHIVE;
    if (mode & S_IXGRP) a |= ATTR_SYSTEM;
    if (mode & S_IXOTH) a |= ATTR_HIDDEN;
  }
  return a;
}

int SetDosValue(SMBCCTX* ctx, const std::string& url, const char* name, const std::string& value) {
  errno = 0;
  int rc = Smb().smbc_getFunctionSetxattr(ctx)(ctx, url.c_str(), name, value.c_str(), value.size(), 0);
  return rc < 0 ? LastError() : 0;
}

// Times by name, the ones that are 0 taken from `now`.
int SetTimesOf(SMBCCTX* ctx, const std::string& url, const FileTimes& times, const struct stat& now) {
  if (times.lastWrite != 0 || times.lastAccess != 0) {
    auto tv = [](FileTimeNs t) {
      struct timeval v {};
      v.tv_sec = static_cast<time_t>(t / 1'000'000'000);
      v.tv_usec = static_cast<suseconds_t>((t % 1'000'000'000) / 1000);
      return v;
    };
    struct timeval both[2] = {tv(times.lastAccess != 0 ? times.lastAccess : ToNs(now.st_atim)),
                              tv(times.lastWrite != 0 ? times.lastWrite : ToNs(now.st_mtim))};
    if (Reconnecting([&] { return Smb().smbc_getFunctionUtimes(ctx)(ctx, url.c_str(), both); }) < 0) {
      return LastError();
    }
  }
  if (times.creation != 0) {
    // Not every server lets a client set it; the copies stay usable without it.
    SetDosValue(ctx, url, "system.dos_attr.create_time", std::to_string(times.creation / 1'000'000'000));
  }
  return 0;
}

int SetReadOnlyOf(SMBCCTX* ctx, const std::string& url, bool readOnly, const struct stat& now) {
  uint32_t attributes = DosAttributesFromMode(now.st_mode) & ~static_cast<uint32_t>(ATTR_DIRECTORY);
  attributes = readOnly ? (attributes | ATTR_READONLY) : (attributes & ~static_cast<uint32_t>(ATTR_READONLY));
  if (attributes == 0) attributes = 0x80;  // "normal": 0 would mean "leave as is"
  char text[32];
  std::snprintf(text, sizeof text, "0x%x", attributes);  // the library reads this value as hex
  return SetDosValue(ctx, url, "system.dos_attr.mode", text);
}

FileStatus StatusFromStat(const struct stat& st, const std::optional<NetworkPath>& share) {
  FileStatus s;
  s.size = st.st_size;
  s.times.lastWrite = ToNs(st.st_mtim);
  s.times.lastAccess = ToNs(st.st_atim);
  s.times.creation = s.times.lastWrite;
  s.attributes = DosAttributesFromMode(st.st_mode);
  SetIdentity(s, share, st.st_ino);
  return s;
}

class SmbFile final : public File {
 public:
  SmbFile(std::shared_ptr<Context> context, SMBCFILE* file, bool append, std::string url,
          std::optional<NetworkPath> share)
      : context_(std::move(context)), ctx_(context_->get()), file_(file), append_(append),
        url_(std::move(url)), share_(std::move(share)) {}
  ~SmbFile() override { Close(); }

  FsResult<size_t> Read(void* buffer, size_t count) override {
    LibraryCall call;
    if (file_ == nullptr) return {0, EBADF};
    errno = 0;
    ssize_t n = Smb().smbc_getFunctionRead(ctx_)(ctx_, file_, buffer, count);
    if (n < 0) return {0, LastError()};
    return {static_cast<size_t>(n), 0};
  }

  FsResult<size_t> Write(const void* data, size_t count) override {
    LibraryCall call;
    if (file_ == nullptr) return {0, EBADF};
    if (append_) {
      // The library's SEEK_END is refused on some handles; the length from fstat works on all.
      FsResult<int64_t> end = Length();
      if (!end.ok()) return {0, end.error};
      if (int rc = Seek(end.value); rc != 0) return {0, rc};
    }
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    wrote_ = wrote_ || count > 0;
    while (done < count) {
      errno = 0;
      ssize_t n = Smb().smbc_getFunctionWrite(ctx_)(ctx_, file_, p + done, count - done);
      if (n < 0) return {done, LastError()};
      if (n == 0) return {done, ENOSPC};
      done += static_cast<size_t>(n);
    }
    return {done, 0};
  }

  int Seek(int64_t position) override {
    LibraryCall call;
    if (file_ == nullptr) return EBADF;
    if (position < 0) return EINVAL;
    errno = 0;
    return Smb().smbc_getFunctionLseek(ctx_)(ctx_, file_, position, SEEK_SET) < 0 ? LastError() : 0;
  }

  FsResult<int64_t> Tell() override {
    LibraryCall call;
    if (file_ == nullptr) return {0, EBADF};
    errno = 0;
    off_t pos = Smb().smbc_getFunctionLseek(ctx_)(ctx_, file_, 0, SEEK_CUR);
    if (pos < 0) return {0, LastError()};
    return {pos, 0};
  }

  FsResult<int64_t> Length() override {
    LibraryCall call;
    if (file_ == nullptr) return {0, EBADF};
    struct stat st {};
    errno = 0;
    if (Smb().smbc_getFunctionFstat(ctx_)(ctx_, file_, &st) < 0) return {0, LastError()};
    return {st.st_size, 0};
  }

  int Flush() override { return file_ == nullptr ? EBADF : 0; }  // writes are not cached here

  FsResult<FileStatus> Status() override {
    LibraryCall call;
    struct stat st {};
    if (int rc = Fstat(st); rc != 0) return {{}, rc};
    return {StatusFromStat(st, share_), 0};
  }

  // The library sets times and attributes by name only, and the server resolves that name (and
  // follows links on its side, as its settings say): as near to the open file as SMB lets us.
  int SetTimes(const FileTimes& times) override {
    LibraryCall call;
    struct stat now {};
    if (int rc = Fstat(now); rc != 0) return rc;
    pendingTimes_ = times;
    return SetTimesOf(ctx_, url_, times, now);
  }
  int Truncate(int64_t length) override {
    LibraryCall call;
    if (file_ == nullptr) return EBADF;
    if (length < 0) return EINVAL;
    errno = 0;
    wrote_ = true;
    return Smb().smbc_getFunctionFtruncate(ctx_)(ctx_, file_, static_cast<off_t>(length)) < 0 ? LastError() : 0;
  }

  int SetReadOnly(bool readOnly) override {
    LibraryCall call;
    struct stat now {};
    if (int rc = Fstat(now); rc != 0) return rc;
    pendingReadOnly_ = readOnly;
    return SetReadOnlyOf(ctx_, url_, readOnly, now);
  }

  int Close() override {
    LibraryCall call;
    if (file_ == nullptr) return 0;
    errno = 0;
    int rc = Smb().smbc_getFunctionClose(ctx_)(ctx_, file_);
    const int error = rc < 0 ? LastError() : 0;
    file_ = nullptr;
    // A server stamps the time of the last write when a written file is closed, over the
    // times and attributes set while it was open: they are set once more, read-only last.
    if ((pendingTimes_ && wrote_) || pendingReadOnly_) {
      struct stat now {};
      if (pendingTimes_ && wrote_ && Smb().smbc_getFunctionStat(ctx_)(ctx_, url_.c_str(), &now) == 0) {
        SetTimesOf(ctx_, url_, *pendingTimes_, now);
      }
      if (pendingReadOnly_ && Smb().smbc_getFunctionStat(ctx_)(ctx_, url_.c_str(), &now) == 0) {
        SetReadOnlyOf(ctx_, url_, *pendingReadOnly_, now);
      }
    }
    pendingTimes_.reset();
    pendingReadOnly_.reset();
    return error;
  }

 private:
  std::shared_ptr<Context> context_;  // outlives the file system while the file is open
  SMBCCTX* ctx_;
  SMBCFILE* file_;
  bool append_;
  int Fstat(struct stat& st) {
    if (file_ == nullptr) return EBADF;
    errno = 0;
    return Smb().smbc_getFunctionFstat(ctx_)(ctx_, file_, &st) < 0 ? LastError() : 0;
  }

  std::string url_;
  std::optional<NetworkPath> share_;
  bool wrote_ = false;
  std::optional<FileTimes> pendingTimes_;
  std::optional<bool> pendingReadOnly_;
};

class SmbListing final : public DirectoryListing {
 public:
  // The library reads the whole folder when it opens it, so the listing holds no share open.
  SmbListing(std::shared_ptr<Context> context, SMBCFILE* dir, bool shares, std::optional<NetworkPath> folder)
      : context_(std::move(context)), ctx_(context_->get()), dir_(dir), shares_(shares),
        folder_(std::move(folder)) {}
  ~SmbListing() override {
    LibraryCall call;
    Smb().smbc_getFunctionClosedir(ctx_)(ctx_, dir_);
  }

  std::optional<DirEntry> Next() override {
    LibraryCall call;
    return shares_ ? NextShare() : NextFile();
  }
  int Error() const override { return error_; }

 private:
  std::optional<DirEntry> NextShare() {
    for (;;) {
      errno = 0;
      struct smbc_dirent* d = Smb().smbc_getFunctionReaddir(ctx_)(ctx_, dir_);
      if (d == nullptr) {
        error_ = errno == ENOENT ? 0 : errno;
        return std::nullopt;
      }
      DirEntry entry;
      entry.name = d->name;
      entry.comment = d->comment ? d->comment : "";
      switch (d->smbc_type) {
        case SMBC_FILE_SHARE: entry.kind = EntryKind::Share; break;
        case SMBC_PRINTER_SHARE:
        case SMBC_IPC_SHARE:
        case SMBC_COMMS_SHARE: entry.kind = EntryKind::OtherShare; break;
        default: entry.kind = EntryKind::Other; break;
      }
      entry.status.attributes = ATTR_DIRECTORY;
      return entry;
    }
  }

  std::optional<DirEntry> NextFile() {
    for (;;) {
      // readdirplus2 adds the stat structure, whose inode is the file id the server listed
      // (walks tell folders apart by it without a status call each). It parses the folder's
      // URL for every entry, which costs more than the rest of a walk's work on a file: so
      // entries are read with readdirplus, and a folder is read again with readdirplus2 (the
      // library's listing is in memory; seeking back costs no request).
      errno = 0;
      struct stat st {};
      const SmbLibrary& smb = Smb();
      const bool canSeek = smb.smbc_getFunctionReaddirPlus2 != nullptr &&
                           smb.smbc_getFunctionTelldir != nullptr && smb.smbc_getFunctionLseekdir != nullptr;
      const off_t at = canSeek ? smb.smbc_getFunctionTelldir(ctx_)(ctx_, dir_) : -1;
      const struct libsmb_file_info* info = smb.smbc_getFunctionReaddirPlus(ctx_)(ctx_, dir_);
      if (info != nullptr && at != -1 && (info->attrs & ATTR_DIRECTORY) != 0 &&
          smb.smbc_getFunctionLseekdir(ctx_)(ctx_, dir_, at) == 0) {
        info = smb.smbc_getFunctionReaddirPlus2(ctx_)(ctx_, dir_, &st);
      }
      if (info == nullptr) {
        error_ = errno == ENOENT ? 0 : errno;
        return std::nullopt;
      }
      std::string_view name = info->name ? info->name : "";
      if (name.empty() || name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = std::string(name);
      entry.status.size = static_cast<int64_t>(info->size);
      entry.status.attributes = info->attrs;
      entry.status.times.creation = ToNs(info->btime_ts);
      entry.status.times.lastWrite = ToNs(info->mtime_ts);
      entry.status.times.lastAccess = ToNs(info->atime_ts);
      if (entry.status.times.creation == 0) entry.status.times.creation = entry.status.times.lastWrite;
      SetIdentity(entry.status, folder_, st.st_ino);
      entry.kind = entry.status.isDirectory() ? EntryKind::Directory : EntryKind::File;
      return entry;
    }
  }

  std::shared_ptr<Context> context_;
  SMBCCTX* ctx_;
  SMBCFILE* dir_;
  bool shares_;
  std::optional<NetworkPath> folder_;  // its host and share name the entries' device
  int error_ = 0;
};

}  // namespace

SmbFileSystem::SmbFileSystem(std::shared_ptr<SmbCredentialsProvider> credentials)
    : shared_(std::make_shared<Shared>()) {
  shared_->credentials = credentials ? std::move(credentials) : std::make_shared<GuestCredentials>();
}

SmbFileSystem::~SmbFileSystem() = default;

void SmbFileSystem::SetHostAddress(const std::string& host, const std::string& address) {
  HostTable& t = Hosts();
  std::lock_guard lock(t.mutex);
  std::string key = ToLowerUtf8(host);
  auto old = t.addressByName.find(key);
  if (old != t.addressByName.end()) {
    t.nameByAddress.erase(old->second);
    t.addressByName.erase(old);
  }
  if (address.empty()) return;
  t.addressByName[key] = address;
  t.nameByAddress[address] = host;
}

std::string SmbFileSystem::AddressFor(const std::string& host) {
  HostTable& t = Hosts();
  std::lock_guard lock(t.mutex);
  auto it = t.addressByName.find(ToLowerUtf8(host));
  return it != t.addressByName.end() ? it->second : host;
}

std::string SmbFileSystem::CredentialsNameFor(const std::string& host) {
  return NameForServer(AddressFor(host));
}

std::string SmbFileSystem::UrlFor(const std::string& path) {
  std::optional<NetworkPath> parsed = ParseNetworkPath(path);
  if (!parsed) return {};
  parsed->host = AddressFor(parsed->host);
  return parsed->ToSmbUrl();
}

std::vector<std::string> SmbFileSystem::BrowseListServers(int timeoutMs) {
  std::vector<std::string> servers;
  LibraryCall call;
  if (SmbLibrary::Get() == nullptr) return servers;
  // A context of its own: browse lists need the old protocol, which nothing else should use.
  SMBCCTX* ctx = Smb().smbc_new_context();
  if (ctx == nullptr) return servers;
  Smb().smbc_setDebug(ctx, 0);
  Smb().smbc_setFunctionAuthDataWithContext(ctx, Context::Authenticate);  // as guest
  Smb().smbc_setTimeout(ctx, timeoutMs);
  Smb().smbc_setOptionProtocols(ctx, "NT1", "NT1");
  if (Smb().smbc_init_context(ctx) != nullptr) {
    std::vector<std::string> workgroups;
    if (SMBCFILE* top = Smb().smbc_getFunctionOpendir(ctx)(ctx, "smb://")) {
      while (struct smbc_dirent* d = Smb().smbc_getFunctionReaddir(ctx)(ctx, top)) {
        if (d->smbc_type == SMBC_WORKGROUP) workgroups.push_back(d->name);
      }
      Smb().smbc_getFunctionClosedir(ctx)(ctx, top);
    }
    for (const std::string& wg : workgroups) {
      const std::string url = "smb://" + PercentEncode(wg) + "/";
      if (SMBCFILE* dir = Smb().smbc_getFunctionOpendir(ctx)(ctx, url.c_str())) {
        while (struct smbc_dirent* d = Smb().smbc_getFunctionReaddir(ctx)(ctx, dir)) {
          if (d->smbc_type == SMBC_SERVER) servers.push_back(d->name);
        }
        Smb().smbc_getFunctionClosedir(ctx)(ctx, dir);
      }
    }
  }
  Smb().smbc_free_context(ctx, 1);
  return servers;
}

FsResult<std::unique_ptr<File>> SmbFileSystem::Open(const std::string& path, OpenMode mode) {
  LibraryCall call;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return {nullptr, t.error};
  int flags = 0;
  switch (mode) {
    case OpenMode::Read: flags = O_RDONLY; break;
    case OpenMode::CreateNew: flags = O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::Truncate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags = O_RDWR | O_CREAT; break;
    case OpenMode::ReadWrite: flags = O_RDWR | O_CREAT; break;
  }
  SMBCFILE* file = Reconnecting([&] { return Smb().smbc_getFunctionOpen(t.ctx)(t.ctx, t.url.c_str(), flags, 0666); });
  if (file == nullptr) return {nullptr, LastError()};
  auto result = std::make_unique<SmbFile>(t.context, file, mode == OpenMode::Append, t.url,
                                          ParseNetworkPath(t.url));
  return {std::move(result), 0};
}

FsResult<FileStatus> SmbFileSystem::Status(const std::string& path) {
  LibraryCall call;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return {{}, t.error};
  struct stat st {};
  if (Reconnecting([&] { return Smb().smbc_getFunctionStat(t.ctx)(t.ctx, t.url.c_str(), &st); }) < 0) {
    return {{}, LastError()};
  }
  return {StatusFromStat(st, ParseNetworkPath(t.url)), 0};
}

FsResult<std::unique_ptr<DirectoryListing>> SmbFileSystem::List(const std::string& folder) {
  LibraryCall call;
  Target t = TargetFor(*shared_, folder);
  if (t.error != 0) return {nullptr, t.error};
  SMBCFILE* dir = Reconnecting([&] { return Smb().smbc_getFunctionOpendir(t.ctx)(t.ctx, t.url.c_str()); });
  if (dir == nullptr) return {nullptr, LastError()};
  std::optional<NetworkPath> parsed = ParseNetworkPath(t.url);
  const bool shares = parsed->share.empty();
  return {std::make_unique<SmbListing>(t.context, dir, shares, std::move(parsed)), 0};
}

int SmbFileSystem::CreateFolder(const std::string& path) {
  LibraryCall call;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return t.error;
  return Reconnecting([&] { return Smb().smbc_getFunctionMkdir(t.ctx)(t.ctx, t.url.c_str(), 0777); }) < 0
             ? LastError()
             : 0;
}

int SmbFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  LibraryCall call;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return t.error;
  struct stat now {};
  if (Reconnecting([&] { return Smb().smbc_getFunctionStat(t.ctx)(t.ctx, t.url.c_str(), &now); }) < 0) {
    return LastError();
  }
  return SetTimesOf(t.ctx, t.url, times, now);
}

int SmbFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  LibraryCall call;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return t.error;
  struct stat now {};
  if (Reconnecting([&] { return Smb().smbc_getFunctionStat(t.ctx)(t.ctx, t.url.c_str(), &now); }) < 0) {
    return LastError();
  }
  return SetReadOnlyOf(t.ctx, t.url, readOnly, now);
}

int SmbFileSystem::Remove(const std::string& path) {
  LibraryCall call;
  FsResult<FileStatus> st = Status(path);
  if (!st.ok()) return st.error;
  Target t = TargetFor(*shared_, path);
  if (t.error != 0) return t.error;
  errno = 0;
  int rc = st.value.isDirectory() ? Smb().smbc_getFunctionRmdir(t.ctx)(t.ctx, t.url.c_str())
                                  : Smb().smbc_getFunctionUnlink(t.ctx)(t.ctx, t.url.c_str());
  return rc < 0 ? LastError() : 0;
}

}  // namespace lan
