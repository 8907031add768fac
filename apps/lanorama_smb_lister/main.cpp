// lanorama-smb-lister: lists SMB shares and folders for one search worker, in a process of its
// own so that the hosts of a search are walked side by side.

#include <cstdio>

#include "common/net/SmbLister.h"

int main() { return lan::SmbLister::Serve(stdin, stdout); }
