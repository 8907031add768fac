// lanorama-smb-lister: lists SMB shares and folders for one search worker, in a process of its
// own so that the hosts of a search are walked side by side.

#include <csignal>
#include <cstdio>

#include "common/net/SmbLister.h"

int main() {
  std::signal(SIGPIPE, SIG_IGN);  // a search that went away ends the helper through a failed write
  return lan::SmbLister::Serve(stdin, stdout);
}
