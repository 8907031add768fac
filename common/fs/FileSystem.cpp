#include "common/fs/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace lan {

bool IsLastingError(int error) {
  switch (error) {
    case EACCES: case EPERM:                              // the same credentials stay refused
    case ENOENT: case ENOTDIR: case ENODEV: case ENXIO:   // no such file, folder or share
    case EISDIR: case ELOOP: case ENAMETOOLONG: case ENOSYS:
      return true;
    default:
      return false;
  }
}

bool IsConnectionError(int error) {
  switch (error) {
    case ETIMEDOUT: case ECONNREFUSED: case ECONNRESET: case ECONNABORTED: case EHOSTUNREACH:
    case EHOSTDOWN: case ENETUNREACH: case ENETDOWN: case ENETRESET: case ENOTCONN: case EPIPE:
    case ECANCELED: case EAGAIN: case EINTR:
    case EINVAL:  // what the SMB library says of a host name it cannot resolve (a host gone away)
      return true;
    default:
      return false;
  }
}

std::string ErrorText(int error) {
  return std::string(std::strerror(error)) + " (" + std::to_string(error) + ")";
}

CopyResult File::CopyTo(File& dest, size_t count, void* buffer) {
  CopyResult r;
  FsResult<size_t> got = Read(buffer, count);
  if (!got.ok()) {
    r.readError = got.error;
    return r;
  }
  FsResult<size_t> put = dest.Write(buffer, got.value);
  r.copied = put.value;
  r.writeError = put.error;
  return r;
}

FsResult<size_t> ReadFully(File& file, void* buffer, size_t count) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    FsResult<size_t> r = file.Read(out + done, count - done);
    if (!r.ok()) return {done, r.error};
    if (r.value == 0) break;
    done += r.value;
  }
  return {done, 0};
}

}  // namespace lan
