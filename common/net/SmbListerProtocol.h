#pragma once
// The lines that SmbLister and its helper (lanorama-smb-lister) exchange, both ways. A line is
// tab-separated percent-encoded fields ending in a line feed; see SmbLister.h for the words.
// Both sides read the other's lines here, so a garbled or hostile line is dealt with in one place.

#include <optional>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan {

// A request: its letter ("C", "A", "S", "L" or "T") and its decoded arguments.
struct ListerRequest {
  std::string word;
  std::vector<std::string> arguments;
};

// "E" per entry, then "Z" with the error (0 when the listing went well).
struct ListerAnswer {
  bool end = false;   // a "Z" line
  int error = 0;      // with end
  DirEntry entry;     // without end
};

// The line for a request or an answer, line feed included.
std::string ListerRequestLine(const ListerRequest& request);
std::string ListerEntryLine(const DirEntry& entry);
std::string ListerEndLine(int error);

// A line without its line feed; nothing for a line that is no request (an unknown word, too
// few arguments) or no answer (which the reader skips).
std::optional<ListerRequest> ParseListerRequest(const std::string& line);
std::optional<ListerAnswer> ParseListerAnswer(const std::string& line);

}  // namespace lan
