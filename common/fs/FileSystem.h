#pragma once
// The one door through which the engines reach files, local or on SMB shares.
//
// Every failure carries an errno-style code (EIO, ENOENT, ENOSPC, ...): 0 means success.
// Sizes and positions are 64-bit.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lan {

// Windows-style attribute bits, as listings and the copiers' logs know them.
enum FileAttribute : uint32_t {
  ATTR_READONLY = 0x01,
  ATTR_HIDDEN = 0x02,
  ATTR_SYSTEM = 0x04,
  ATTR_DIRECTORY = 0x10,
  ATTR_ARCHIVE = 0x20,
};

// Nanoseconds since 1970-01-01 UTC; 0 where the file system does not tell.
using FileTimeNs = int64_t;

struct FileTimes {
  FileTimeNs creation = 0;
  FileTimeNs lastWrite = 0;
  FileTimeNs lastAccess = 0;
};

struct FileStatus {
  int64_t size = 0;
  uint32_t attributes = 0;
  FileTimes times;
  // Who the file is, whatever path spelled it: the device and inode locally; over SMB a number
  // for the server and share, and the file id the server gives. 0 and 0 where nobody tells.
  uint64_t device = 0;
  uint64_t inode = 0;

  bool isDirectory() const { return (attributes & ATTR_DIRECTORY) != 0; }
  bool isReadOnly() const { return (attributes & ATTR_READONLY) != 0; }
  bool isHidden() const { return (attributes & ATTR_HIDDEN) != 0; }
  bool hasIdentity() const { return inode != 0; }
  bool isSameFileAs(const FileStatus& other) const {
    return hasIdentity() && device == other.device && inode == other.inode;
  }
};

// What a listing entry is. Listing a computer ("\\host") gives shares, listing a file share or
// folder gives files and folders.
enum class EntryKind { File, Directory, Share, OtherShare, Other };

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::File;
  FileStatus status;
  std::string comment;  // a share's comment
};

// The value of an operation and its errno-style code.
template <class T>
struct FsResult {
  T value{};
  int error = 0;
  bool ok() const { return error == 0; }
};

// What CopyTo did: the bytes that reached the destination, and which side failed.
struct CopyResult {
  size_t copied = 0;
  int readError = 0;
  int writeError = 0;
};

// An open file. Not shared between threads.
class File {
 public:
  virtual ~File() = default;
  // Copies up to `count` bytes from this file's position to `dest`'s position (0 copied and no
  // error at the end of this file). Reads and writes through `buffer` (`count` bytes), unless
  // both files let the system copy between them directly.
  virtual CopyResult CopyTo(File& dest, size_t count, void* buffer);
  // Reads up to `count` bytes at the current position; 0 bytes and no error at the end.
  virtual FsResult<size_t> Read(void* buffer, size_t count) = 0;
  // Writes all `count` bytes, or reports an error with the number that were written.
  virtual FsResult<size_t> Write(const void* data, size_t count) = 0;
  virtual int Seek(int64_t position) = 0;  // absolute
  virtual FsResult<int64_t> Tell() = 0;
  virtual FsResult<int64_t> Length() = 0;
  // Hands written data to the system. Files here keep no buffer of their own, so this is cheap;
  // it is not a sync to the disk.
  virtual int Flush() = 0;
  // Closing twice is harmless; the destructor closes too.
  virtual int Close() = 0;
  // What the open file is now: its identity, length and times, whatever became of its name.
  virtual FsResult<FileStatus> Status() = 0;
  // On the open file itself, so that a name swapped meanwhile (a link planted by someone
  // else) is never what gets changed. Times that are 0 are left as they are.
  virtual int SetTimes(const FileTimes& times) = 0;
  virtual int SetReadOnly(bool readOnly) = 0;
  // Cuts (or extends) the open file itself to `length` bytes, whatever its name now names.
  virtual int Truncate(int64_t length) = 0;
};

// A listing in progress; entries stream in the order the file system gives them. "." and ".."
// never appear.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // The next entry, or nothing at the end or on a failure (then Error() tells which).
  virtual std::optional<DirEntry> Next() = 0;
  virtual int Error() const = 0;
};

// Every mode but Read opens a destination: a final symbolic link is never followed (ELOOP),
// something that is not a plain file is refused untouched (ENODEV), and on local files the
// open holds an exclusive writer lock while it lasts, so that two copies never write one file
// at once: EBUSY while another process holds it (this process's own opens share it).
enum class OpenMode {
  Read,       // an existing file, for reading
  CreateNew,  // a new file; EEXIST when one is there
  Truncate,   // create, or empty an existing file (only once the lock is had)
  Append,     // create if missing; every write goes to the end
  ReadWrite,  // create if missing; the content stays, the position starts at 0
};

// The refusals of a destination open that a copier names in its own words.
inline constexpr int kDestinationIsLink = ELOOP;
inline constexpr int kDestinationNotRegular = ENODEV;
inline constexpr int kDestinationBeingWritten = EBUSY;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) = 0;
  virtual FsResult<FileStatus> Status(const std::string& path) = 0;
  virtual FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) = 0;
  virtual int CreateFolder(const std::string& path) = 0;
  // Sets the times that are not 0; creation time only where the file system keeps one.
  virtual int SetTimes(const std::string& path, const FileTimes& times) = 0;
  virtual int SetReadOnly(const std::string& path, bool readOnly) = 0;
  virtual int Remove(const std::string& path) = 0;  // a file or an empty folder
  // How many listings may be asked for at once from different threads; a tree walk keeps that
  // many in flight where round trips, not the processor, set the pace.
  virtual int ListingsAtOnce() const { return 1; }
};

// Failures that no wait cures (refused, no such file, folder or share, a path that cannot
// be), unlike a server that is away: retrying them only knocks at the server again, and a
// refused logon retried in a loop locks the account.
bool IsLastingError(int error);
// Failures of the connection rather than of the data: a time-out, a host that went away or
// whose name no longer resolves.
bool IsConnectionError(int error);

// "No such file or directory (2)"-style text for a code, for messages that show one.
std::string ErrorText(int error);

// Reads until `count` bytes are in or the file ends; short only at the end or on an error.
FsResult<size_t> ReadFully(File& file, void* buffer, size_t count);

}  // namespace lan
