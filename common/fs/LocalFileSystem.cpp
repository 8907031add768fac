#include "common/fs/LocalFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "common/paths/Paths.h"

namespace lan {
namespace {

FileTimeNs ToNs(const struct statx_timestamp& t) {
  return static_cast<FileTimeNs>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStatus FromStatx(const struct statx& st, std::string_view name) {
  FileStatus s;
  s.size = static_cast<int64_t>(st.stx_size);
  if (S_ISDIR(st.stx_mode)) s.attributes |= ATTR_DIRECTORY;
  if ((st.stx_mode & S_IWUSR) == 0) s.attributes |= ATTR_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") s.attributes |= ATTR_HIDDEN;
  if (!S_ISDIR(st.stx_mode)) s.attributes |= ATTR_ARCHIVE;
  s.times.lastWrite = ToNs(st.stx_mtime);
  s.times.lastAccess = ToNs(st.stx_atime);
  // Where the file system keeps no birth time, the last write stands in for it.
  s.times.creation = (st.stx_mask & STATX_BTIME) ? ToNs(st.stx_btime) : s.times.lastWrite;
  s.device = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  s.inode = st.stx_ino;
  return s;
}

int StatAt(int dirfd, const char* path, std::string_view name, FileStatus& out, int flags = 0) {
  struct statx st {};
  if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return errno;
  out = FromStatx(st, name);
  return 0;
}

struct timespec ToTimespec(FileTimeNs t) {
  struct timespec ts {};
  if (t == 0) {
    ts.tv_nsec = UTIME_OMIT;
  } else {
    ts.tv_sec = static_cast<time_t>(t / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(t % 1'000'000'000);
    if (ts.tv_nsec < 0) {
      ts.tv_nsec += 1'000'000'000;
      ts.tv_sec -= 1;
    }
  }
  return ts;
}

mode_t ReadOnlyMode(mode_t mode, bool readOnly) {
  mode &= 07777;
  return readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
}

// The writer locks this process holds, one per file, shared by all its opens of that file: a
// copy that closes its destination after every chunk reopens it under its own lock, while any
// other process's open is refused. The lock lives on a descriptor of its own, so it lasts
// until the last of this process's opens is closed.
class WriterLocks {
 public:
  using Key = std::pair<dev_t, ino_t>;

  static WriterLocks& Get() {
    static WriterLocks* locks = new WriterLocks;  // never freed: files may close at exit
    return *locks;
  }

  // The lock covers one byte far behind any data, never the data itself: a mounted share
  // makes such locks mandatory on the server, where a lock over the data would refuse this
  // copy's own reads and writes through its other opens.
  static struct flock Sentinel(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(1) << 62;
    range.l_len = 1;
    return range;
  }

  // Takes the file's lock for one more open, through `fd`: 0, or EBUSY when another holds it.
  // `registered` tells whether the open is counted (and must be released when it closes).
  int Acquire(int fd, const struct stat& st, bool& registered) {
    registered = false;
    const Key key{st.st_dev, st.st_ino};
    {
      std::lock_guard lock(mutex_);
      if (auto it = held_.find(key); it != held_.end()) {
        ++it->second.opens;
        registered = true;
        return 0;
      }
    }
    // Outside the registry's lock: a lock request to a slow network file system holds up only
    // this open. Two opens of one file by this process at once both take it; one holder stays.
    struct flock range = Sentinel(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
      if (errno == EAGAIN || errno == EACCES) return EBUSY;
      return 0;  // a file system without such locks: written unlocked, as before
    }
    const int holder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::lock_guard lock(mutex_);
    if (auto it = held_.find(key); it != held_.end()) {
      // Another thread of ours got there first; its holder keeps the lock for both.
      if (holder >= 0) ::close(holder);
      ++it->second.opens;
      registered = true;
      return 0;
    }
    if (holder < 0) return 0;  // locked for as long as this open lasts
    held_[key] = {holder, 1};
    registered = true;
    return 0;
  }

  void Release(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(key);
    if (it == held_.end()) return;
    if (--it->second.opens == 0) {
      ::close(it->second.fd);  // the last descriptor of that open: the lock goes with it
      held_.erase(it);
    }
  }

 private:
  struct Held {
    int fd;
    int opens;
  };
  std::mutex mutex_;
  std::map<Key, Held> held_;
};

class LocalFile final : public File {
 public:
  explicit LocalFile(int fd) : fd_(fd) {}
  LocalFile(int fd, WriterLocks::Key locked) : fd_(fd), locked_(locked) {}
  ~LocalFile() override { Close(); }

  FsResult<size_t> Read(void* buffer, size_t count) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, count);
      if (n >= 0) return {static_cast<size_t>(n), 0};
      if (errno != EINTR) return {0, errno};
    }
  }

  FsResult<size_t> Write(const void* data, size_t count) override {
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::write(fd_, p + done, count - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return {done, errno};
      }
      if (n == 0) return {done, ENOSPC};
      done += static_cast<size_t>(n);
    }
    return {done, 0};
  }

  int Seek(int64_t position) override {
    if (position < 0) return EINVAL;
    return ::lseek(fd_, position, SEEK_SET) < 0 ? errno : 0;
  }

  FsResult<int64_t> Tell() override {
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) return {0, errno};
    return {pos, 0};
  }

  FsResult<int64_t> Length() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {0, errno};
    return {st.st_size, 0};
  }

  CopyResult CopyTo(File& dest, size_t count, void* buffer) override {
    // Between two local files the kernel copies without bringing the bytes up here.
    if (auto* local = dynamic_cast<LocalFile*>(&dest); local != nullptr && fd_ >= 0 && local->fd_ >= 0) {
      const ssize_t n = ::copy_file_range(fd_, nullptr, local->fd_, nullptr, count, 0);
      if (n >= 0) return {static_cast<size_t>(n), 0, 0};
      // Which side failed, or a file system that cannot: the ordinary way tells.
    }
    return File::CopyTo(dest, count, buffer);
  }

  int Flush() override { return fd_ < 0 ? EBADF : 0; }  // no buffer of our own to push

  int Close() override {
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    fd_ = -1;
    const int error = rc != 0 ? errno : 0;
    if (locked_) WriterLocks::Get().Release(*locked_);
    locked_.reset();
    return error;
  }

  FsResult<FileStatus> Status() override {
    FsResult<FileStatus> r;
    if (fd_ < 0) return {{}, EBADF};
    r.error = StatAt(fd_, "", {}, r.value, AT_EMPTY_PATH);
    return r;
  }

  int SetTimes(const FileTimes& times) override {
    if (fd_ < 0) return EBADF;
    struct timespec ts[2] = {ToTimespec(times.lastAccess), ToTimespec(times.lastWrite)};
    return ::futimens(fd_, ts) != 0 ? errno : 0;
  }

  int Truncate(int64_t length) override {
    if (fd_ < 0) return EBADF;
    if (length < 0) return EINVAL;
    return ::ftruncate(fd_, static_cast<off_t>(length)) != 0 ? errno : 0;
  }

  int SetReadOnly(bool readOnly) override {
    struct stat st {};
    if (fd_ < 0) return EBADF;
    if (::fstat(fd_, &st) != 0) return errno;
    return ::fchmod(fd_, ReadOnlyMode(st.st_mode, readOnly)) != 0 ? errno : 0;
  }

 private:
  int fd_;
  std::optional<WriterLocks::Key> locked_;
};

class LocalListing final : public DirectoryListing {
 public:
  explicit LocalListing(DIR* dir) : dir_(dir) {}
  ~LocalListing() override { ::closedir(dir_); }

  std::optional<DirEntry> Next() override {
    for (;;) {
      errno = 0;
      struct dirent* d = ::readdir(dir_);
      if (d == nullptr) {
        error_ = errno;
        return std::nullopt;
      }
      std::string_view name = d->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = std::string(name);
      if (StatAt(::dirfd(dir_), d->d_name, name, entry.status) != 0 &&
          StatAt(::dirfd(dir_), d->d_name, name, entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;  // vanished while we listed
      }
      entry.kind = entry.status.isDirectory() ? EntryKind::Directory : EntryKind::File;
      return entry;
    }
  }

  int Error() const override { return error_; }

 private:
  DIR* dir_;
  int error_ = 0;
};

}  // namespace

LocalFileSystem& LocalFileSystem::Instance() {
  static LocalFileSystem fs;
  return fs;
}

FsResult<std::unique_ptr<File>> LocalFileSystem::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::Read) {
    // A pipe or device in a source folder is no file to copy: refused, without waiting for a
    // writer to open its other end.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {nullptr, errno};
    // Only a read-only open succeeds on a folder; the others fail with EISDIR by themselves.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int error = S_ISDIR(st.st_mode) ? EISDIR : kDestinationNotRegular;
      ::close(fd);
      return {nullptr, error};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {std::make_unique<LocalFile>(fd), 0};
  }
  // A destination: never through a final link, never a pipe or device (not blocking on one
  // while it opens), emptied only under the lock.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_CREAT;
  switch (mode) {
    case OpenMode::Read: break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_EXCL; break;
    case OpenMode::Truncate: flags |= O_RDWR; break;
    case OpenMode::Append: flags |= O_WRONLY | O_APPEND; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ELOOP) {
      // ELOOP is also a loop of links on the way; only a link in the last place is ours to name.
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return {nullptr, kDestinationIsLink};
      return {nullptr, ELOOP};
    }
    if (errno == ENXIO) return {nullptr, kDestinationNotRegular};  // a pipe nobody reads
    return {nullptr, errno};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, error};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {nullptr, S_ISDIR(st.st_mode) ? EISDIR : kDestinationNotRegular};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool registered = false;
  if (int rc = WriterLocks::Get().Acquire(fd, st, registered); rc != 0) {
    ::close(fd);
    return {nullptr, rc};
  }
  auto file = registered ? std::make_unique<LocalFile>(fd, WriterLocks::Key{st.st_dev, st.st_ino})
                         : std::make_unique<LocalFile>(fd);
  if (mode == OpenMode::Truncate && ::ftruncate(fd, 0) != 0) return {nullptr, errno};
  return {std::move(file), 0};
}

FsResult<FileStatus> LocalFileSystem::Status(const std::string& path) {
  FsResult<FileStatus> r;
  r.error = StatAt(AT_FDCWD, path.c_str(), FileNameOf(path), r.value);
  return r;
}

FsResult<std::unique_ptr<DirectoryListing>> LocalFileSystem::List(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {nullptr, errno};
  return {std::make_unique<LocalListing>(dir), 0};
}

int LocalFileSystem::CreateFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) != 0 ? errno : 0;
}

// By name, a final link is never followed: its target is not the copy's to change.
int LocalFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  struct timespec ts[2] = {ToTimespec(times.lastAccess), ToTimespec(times.lastWrite)};
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return kDestinationIsLink;
  return ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0 ? errno : 0;
}

int LocalFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return kDestinationIsLink;
  return ::chmod(path.c_str(), ReadOnlyMode(st.st_mode, readOnly)) != 0 ? errno : 0;
}

int LocalFileSystem::Remove(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  return rc != 0 ? errno : 0;
}

}  // namespace lan
