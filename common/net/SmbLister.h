#pragma once
// Listing SMB shares and folders in a helper process of its own (lanorama-smb-lister).
//
// The SMB client library serialises every call in a process, so a search of many hosts from one
// process walks them one request at a time. Each host worker gets its own helper instead, and
// the hosts are walked side by side. The helper speaks a line protocol on its standard input
// and output (one end of a socket pair); every field is percent-encoded, so names with tabs or
// line breaks travel intact:
//   C <workgroup> <user> <password>    who to be (before the first request; guest without it)
//   A <name> <address>                 where a host name leads
//   S <host>                           the host's shares
//   L <path>                           a folder's entries
//   T <path>                           a file's or folder's status
// Answers: "E <kind> <size> <attributes> <lastWriteNs> <name> <comment> <device> <inode>" per
// entry (a folder's device and inode are those of the folder it leads to), then "Z <error>".
// Credentials go over the pipe only, never on a command line.
//
// The helper is a peer that can die or hang. Its death, a silence of kSilenceMs, or a request
// that the server let time out ends the helper: every later request fails at once with that
// error, so a lost host costs one time-out, not one per folder. A stop flag that turns true
// ends a waiting request within a tenth of a second.

#include <atomic>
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
  // How long the helper may stay silent while it owes an answer: the server's own time-out.
  static constexpr int kSilenceMs = 10000;

  // Starts the helper found beside the running program; nothing when there is none. `stop`
  // (may be null) is watched while a request waits.
  static std::unique_ptr<SmbLister> Start(const std::optional<SmbCredentials>& credentials,
                                          const std::atomic<bool>* stop = nullptr);
  ~SmbLister() override;

  void SetHostAddress(const std::string& host, const std::string& address);
  // The host's shares, or the error.
  FsResult<std::vector<DirEntry>> Shares(const std::string& host);

  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  // Only listing is done in the helper.
  FsResult<std::unique_ptr<File>> Open(const std::string&, OpenMode) override { return {nullptr, ENOSYS}; }
  int CreateFolder(const std::string&) override { return ENOSYS; }
  int SetTimes(const std::string&, const FileTimes&) override { return ENOSYS; }
  int SetReadOnly(const std::string&, bool) override { return ENOSYS; }
  int Remove(const std::string&) override { return ENOSYS; }

  // The helper's process id while it runs, else 0.
  int pid() const { return pid_; }
  // Why the helper was given up (0 while it serves).
  int lostError() const { return lost_; }

  // The helper's side: serves requests from `in` to `out` until `in` ends or `out` breaks.
  static int Serve(FILE* in, FILE* out);

 private:
  SmbLister(int pid, int fd, const std::atomic<bool>* stop) : pid_(pid), fd_(fd), stop_(stop) {}
  FsResult<std::vector<DirEntry>> Request(const std::string& line);
  bool Send(const std::string& line);
  // One line of the answer; false with lost_ set when none comes.
  bool ReadAnswerLine(std::string& line);
  void GiveUp(int error);  // ends the helper; later requests fail with `error`

  int pid_;
  int fd_;
  const std::atomic<bool>* stop_;
  int lost_ = 0;
  std::string pending_;  // bytes read behind the last line
};

}  // namespace lan
