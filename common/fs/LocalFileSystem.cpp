#include "common/fs/LocalFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

class LocalFile final : public File {
 public:
  explicit LocalFile(int fd) : fd_(fd) {}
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
    return rc != 0 ? errno : 0;
  }

 private:
  int fd_;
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
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::Truncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return {nullptr, errno};
  // Only a read-only open succeeds on a folder; the others fail with EISDIR by themselves.
  struct stat st {};
  if (mode == OpenMode::Read && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {nullptr, EISDIR};
  }
  return {std::make_unique<LocalFile>(fd), 0};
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

int LocalFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  auto toTimespec = [](FileTimeNs t) {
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
  };
  struct timespec ts[2] = {toTimespec(times.lastAccess), toTimespec(times.lastWrite)};
  return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) != 0 ? errno : 0;
}

int LocalFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) != 0 ? errno : 0;
}

int LocalFileSystem::Remove(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  return rc != 0 ? errno : 0;
}

}  // namespace lan
