#pragma once
// Listing SMB shares and folders in a helper process of its own (lanorama-smb-lister).
//
// The SMB client library serialises every call in a process, so a search of many hosts from one
// process walks them one request at a time. Each host worker gets its own helper instead, and
// the hosts are walked side by side. The helper speaks a line protocol on its standard input
// and output; every field is percent-encoded, so names with tabs or line breaks travel intact:
//   C <workgroup> <user> <password>    who to be (before the first request; guest without it)
//   A <name> <address>                 where a host name leads
//   S <host>                           the host's shares
//   L <path>                           a folder's entries
// Answers: "E <kind> <size> <attributes> <lastWriteNs> <name> <comment>" per entry, then
// "Z <error>". Credentials go over the pipe only, never on a command line.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"
#include "common/fs/SmbCredentials.h"

namespace lan {

class SmbLister final : public FileSystem {
 public:
  // Starts the helper found beside the running program; nothing when there is none.
  static std::unique_ptr<SmbLister> Start(const std::optional<SmbCredentials>& credentials);
  ~SmbLister() override;

  void SetHostAddress(const std::string& host, const std::string& address);
  // The host's shares, or the error.
  FsResult<std::vector<DirEntry>> Shares(const std::string& host);

  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  // Only listing is done in the helper.
  FsResult<std::unique_ptr<File>> Open(const std::string&, OpenMode) override { return {nullptr, ENOSYS}; }
  FsResult<FileStatus> Status(const std::string&) override { return {{}, ENOSYS}; }
  int CreateFolder(const std::string&) override { return ENOSYS; }
  int SetTimes(const std::string&, const FileTimes&) override { return ENOSYS; }
  int SetReadOnly(const std::string&, bool) override { return ENOSYS; }
  int Remove(const std::string&) override { return ENOSYS; }

  // The helper's side: serves requests from `in` to `out` until `in` ends.
  static int Serve(FILE* in, FILE* out);

 private:
  SmbLister(int pid, FILE* to, FILE* from) : pid_(pid), to_(to), from_(from) {}
  FsResult<std::vector<DirEntry>> Request(const std::string& line);

  int pid_;
  FILE* to_;
  FILE* from_;
};

}  // namespace lan
