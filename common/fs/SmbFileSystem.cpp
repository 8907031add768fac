#include "common/fs/SmbFileSystem.h"

#include <libsmbclient.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan {

struct SmbFileSystem::Shared {
  std::shared_ptr<SmbCredentialsProvider> credentials;
  uint64_t id;
};

namespace {

std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

std::atomic<uint64_t> nextFileSystemId{1};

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

void AuthCallback(SMBCCTX* ctx, const char* server, const char* share, char* workgroup,
                  int workgroupSize, char* user, int userSize, char* password,
                  int passwordSize) {
  auto* shared = static_cast<SmbFileSystem::Shared*>(smbc_getOptionUserData(ctx));
  std::optional<SmbCredentials> creds;
  if (shared != nullptr && shared->credentials) {
    creds = shared->credentials->CredentialsFor(NameForServer(server ? server : ""),
                                                share ? share : "");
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

// One libsmbclient context of one thread for one SmbFileSystem.
class Context {
 public:
  explicit Context(std::shared_ptr<SmbFileSystem::Shared> shared) : shared_(std::move(shared)) {
    std::lock_guard lock(LibraryMutex());
    ctx_ = smbc_new_context();
    if (ctx_ == nullptr) return;
    smbc_setDebug(ctx_, 0);
    smbc_setOptionUserData(ctx_, shared_.get());
    smbc_setFunctionAuthDataWithContext(ctx_, AuthCallback);
    smbc_setOptionFullTimeNames(ctx_, 1);
    smbc_setTimeout(ctx_, 10000);
    if (smbc_init_context(ctx_) == nullptr) {
      smbc_free_context(ctx_, 1);
      ctx_ = nullptr;
    }
  }
  ~Context() {
    if (ctx_ == nullptr) return;
    std::lock_guard lock(LibraryMutex());
    smbc_free_context(ctx_, 1);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  SMBCCTX* get() const { return ctx_; }

 private:
  std::shared_ptr<SmbFileSystem::Shared> shared_;
  SMBCCTX* ctx_ = nullptr;
};

SMBCCTX* ContextFor(const std::shared_ptr<SmbFileSystem::Shared>& shared) {
  thread_local std::unordered_map<uint64_t, std::unique_ptr<Context>> contexts;
  auto& slot = contexts[shared->id];
  if (!slot) slot = std::make_unique<Context>(shared);
  return slot->get();
}

FileTimeNs ToNs(const struct timespec& t) {
  return static_cast<FileTimeNs>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int LastError() { return errno != 0 ? errno : EIO; }

class SmbFile final : public File {
 public:
  SmbFile(SMBCCTX* ctx, SMBCFILE* file, bool append) : ctx_(ctx), file_(file), append_(append) {}
  ~SmbFile() override { Close(); }

  FsResult<size_t> Read(void* buffer, size_t count) override {
    if (file_ == nullptr) return {0, EBADF};
    errno = 0;
    ssize_t n = smbc_getFunctionRead(ctx_)(ctx_, file_, buffer, count);
    if (n < 0) return {0, LastError()};
    return {static_cast<size_t>(n), 0};
  }

  FsResult<size_t> Write(const void* data, size_t count) override {
    if (file_ == nullptr) return {0, EBADF};
    if (append_ && smbc_getFunctionLseek(ctx_)(ctx_, file_, 0, SEEK_END) < 0) {
      return {0, LastError()};
    }
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < count) {
      errno = 0;
      ssize_t n = smbc_getFunctionWrite(ctx_)(ctx_, file_, p + done, count - done);
      if (n < 0) return {done, LastError()};
      if (n == 0) return {done, ENOSPC};
      done += static_cast<size_t>(n);
    }
    return {done, 0};
  }

  int Seek(int64_t position) override {
    if (file_ == nullptr) return EBADF;
    if (position < 0) return EINVAL;
    errno = 0;
    return smbc_getFunctionLseek(ctx_)(ctx_, file_, position, SEEK_SET) < 0 ? LastError() : 0;
  }

  FsResult<int64_t> Tell() override {
    if (file_ == nullptr) return {0, EBADF};
    errno = 0;
    off_t pos = smbc_getFunctionLseek(ctx_)(ctx_, file_, 0, SEEK_CUR);
    if (pos < 0) return {0, LastError()};
    return {pos, 0};
  }

  FsResult<int64_t> Length() override {
    if (file_ == nullptr) return {0, EBADF};
    struct stat st {};
    errno = 0;
    if (smbc_getFunctionFstat(ctx_)(ctx_, file_, &st) < 0) return {0, LastError()};
    return {st.st_size, 0};
  }

  int Flush() override { return file_ == nullptr ? EBADF : 0; }  // writes are not cached here

  int Close() override {
    if (file_ == nullptr) return 0;
    errno = 0;
    int rc = smbc_getFunctionClose(ctx_)(ctx_, file_);
    file_ = nullptr;
    return rc < 0 ? LastError() : 0;
  }

 private:
  SMBCCTX* ctx_;
  SMBCFILE* file_;
  bool append_;
};

class SmbListing final : public DirectoryListing {
 public:
  SmbListing(SMBCCTX* ctx, SMBCFILE* dir, bool shares) : ctx_(ctx), dir_(dir), shares_(shares) {}
  ~SmbListing() override { smbc_getFunctionClosedir(ctx_)(ctx_, dir_); }

  std::optional<DirEntry> Next() override {
    return shares_ ? NextShare() : NextFile();
  }
  int Error() const override { return error_; }

 private:
  std::optional<DirEntry> NextShare() {
    for (;;) {
      errno = 0;
      struct smbc_dirent* d = smbc_getFunctionReaddir(ctx_)(ctx_, dir_);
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
      struct stat st {};
      errno = 0;
      const struct libsmb_file_info* info =
          smbc_getFunctionReaddirPlus2(ctx_)(ctx_, dir_, &st);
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
      entry.kind = entry.status.isDirectory() ? EntryKind::Directory : EntryKind::File;
      return entry;
    }
  }

  SMBCCTX* ctx_;
  SMBCFILE* dir_;
  bool shares_;
  int error_ = 0;
};

// Reads a DOS attribute value ("system.dos_attr.mode" and the like) as a number.
std::optional<long long> GetDosValue(SMBCCTX* ctx, const std::string& url, const char* name) {
  char buf[64] = {};
  errno = 0;
  if (smbc_getFunctionGetxattr(ctx)(ctx, url.c_str(), name, buf, sizeof buf - 1) < 0) {
    return std::nullopt;
  }
  char* end = nullptr;
  long long v = std::strtoll(buf, &end, 0);
  if (end == buf) return std::nullopt;
  return v;
}

int SetDosValue(SMBCCTX* ctx, const std::string& url, const char* name, const std::string& value) {
  errno = 0;
  int rc = smbc_getFunctionSetxattr(ctx)(ctx, url.c_str(), name, value.c_str(), value.size(), 0);
  return rc < 0 ? LastError() : 0;
}

}  // namespace

SmbFileSystem::SmbFileSystem(std::shared_ptr<SmbCredentialsProvider> credentials)
    : shared_(std::make_shared<Shared>()) {
  shared_->credentials = credentials ? std::move(credentials) : std::make_shared<GuestCredentials>();
  shared_->id = nextFileSystemId.fetch_add(1);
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

std::string SmbFileSystem::UrlFor(const std::string& path) {
  std::optional<NetworkPath> parsed = ParseNetworkPath(path);
  if (!parsed) return {};
  {
    HostTable& t = Hosts();
    std::lock_guard lock(t.mutex);
    auto it = t.addressByName.find(ToLowerUtf8(parsed->host));
    if (it != t.addressByName.end()) parsed->host = it->second;
  }
  return parsed->ToSmbUrl();
}

FsResult<std::unique_ptr<File>> SmbFileSystem::Open(const std::string& path, OpenMode mode) {
  std::string url = UrlFor(path);
  if (url.empty()) return {nullptr, EINVAL};
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return {nullptr, ENOMEM};
  int flags = 0;
  switch (mode) {
    case OpenMode::Read: flags = O_RDONLY; break;
    case OpenMode::CreateNew: flags = O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::Truncate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags = O_WRONLY | O_CREAT; break;
    case OpenMode::ReadWrite: flags = O_RDWR | O_CREAT; break;
  }
  errno = 0;
  SMBCFILE* file = smbc_getFunctionOpen(ctx)(ctx, url.c_str(), flags, 0666);
  if (file == nullptr) return {nullptr, LastError()};
  auto result = std::make_unique<SmbFile>(ctx, file, mode == OpenMode::Append);
  return {std::move(result), 0};
}

FsResult<FileStatus> SmbFileSystem::Status(const std::string& path) {
  std::string url = UrlFor(path);
  if (url.empty()) return {{}, EINVAL};
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return {{}, ENOMEM};
  struct stat st {};
  errno = 0;
  if (smbc_getFunctionStat(ctx)(ctx, url.c_str(), &st) < 0) return {{}, LastError()};
  FsResult<FileStatus> r;
  FileStatus& s = r.value;
  s.size = st.st_size;
  s.times.lastWrite = ToNs(st.st_mtim);
  s.times.lastAccess = ToNs(st.st_atim);
  s.times.creation = s.times.lastWrite;
  if (auto mode = GetDosValue(ctx, url, "system.dos_attr.mode")) {
    s.attributes = static_cast<uint32_t>(*mode) & 0xFFFF;
  } else {
    if (S_ISDIR(st.st_mode)) s.attributes |= ATTR_DIRECTORY;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) s.attributes |= ATTR_READONLY;
  }
  if (S_ISDIR(st.st_mode)) s.attributes |= ATTR_DIRECTORY;
  if (auto created = GetDosValue(ctx, url, "system.dos_attr.create_time"); created && *created > 0) {
    s.times.creation = static_cast<FileTimeNs>(*created) * 1'000'000'000;
  }
  return r;
}

FsResult<std::unique_ptr<DirectoryListing>> SmbFileSystem::List(const std::string& folder) {
  std::optional<NetworkPath> parsed = ParseNetworkPath(folder);
  std::string url = UrlFor(folder);
  if (!parsed || url.empty()) return {nullptr, EINVAL};
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return {nullptr, ENOMEM};
  errno = 0;
  SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, url.c_str());
  if (dir == nullptr) return {nullptr, LastError()};
  return {std::make_unique<SmbListing>(ctx, dir, parsed->share.empty()), 0};
}

int SmbFileSystem::CreateFolder(const std::string& path) {
  std::string url = UrlFor(path);
  if (url.empty()) return EINVAL;
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return ENOMEM;
  errno = 0;
  return smbc_getFunctionMkdir(ctx)(ctx, url.c_str(), 0777) < 0 ? LastError() : 0;
}

int SmbFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  std::string url = UrlFor(path);
  if (url.empty()) return EINVAL;
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return ENOMEM;
  if (times.lastWrite != 0 || times.lastAccess != 0) {
    FileTimes use = times;
    if (use.lastWrite == 0 || use.lastAccess == 0) {
      FsResult<FileStatus> now = Status(path);
      if (!now.ok()) return now.error;
      if (use.lastWrite == 0) use.lastWrite = now.value.times.lastWrite;
      if (use.lastAccess == 0) use.lastAccess = now.value.times.lastAccess;
    }
    auto tv = [](FileTimeNs t) {
      struct timeval v {};
      v.tv_sec = static_cast<time_t>(t / 1'000'000'000);
      v.tv_usec = static_cast<suseconds_t>((t % 1'000'000'000) / 1000);
      return v;
    };
    struct timeval both[2] = {tv(use.lastAccess), tv(use.lastWrite)};
    errno = 0;
    if (smbc_getFunctionUtimes(ctx)(ctx, url.c_str(), both) < 0) return LastError();
  }
  if (times.creation != 0) {
    return SetDosValue(ctx, url, "system.dos_attr.create_time",
                       std::to_string(times.creation / 1'000'000'000));
  }
  return 0;
}

int SmbFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  std::string url = UrlFor(path);
  if (url.empty()) return EINVAL;
  SMBCCTX* ctx = ContextFor(shared_);
  if (ctx == nullptr) return ENOMEM;
  std::optional<long long> mode = GetDosValue(ctx, url, "system.dos_attr.mode");
  if (!mode) return LastError();
  long long next = readOnly ? (*mode | ATTR_READONLY) : (*mode & ~static_cast<long long>(ATTR_READONLY));
  if (next == 0) next = 0x80;  // "normal": a value of 0 would mean "leave as is"
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", next);
  return SetDosValue(ctx, url, "system.dos_attr.mode", text);
}

int SmbFileSystem::Remove(const std::string& path) {
  FsResult<FileStatus> st = Status(path);
  if (!st.ok()) return st.error;
  std::string url = UrlFor(path);
  SMBCCTX* ctx = ContextFor(shared_);
  errno = 0;
  int rc = st.value.isDirectory() ? smbc_getFunctionRmdir(ctx)(ctx, url.c_str())
                                  : smbc_getFunctionUnlink(ctx)(ctx, url.c_str());
  return rc < 0 ? LastError() : 0;
}

}  // namespace lan
