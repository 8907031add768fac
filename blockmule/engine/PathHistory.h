#pragma once
// The two lists of recently used paths, newest on top, as the combo boxes hold them, and their
// stored text: entries oldest first, each followed by a newline, then three more newlines.

#include <string>
#include <vector>

namespace lan::blockmule {

class PathHistory {
 public:
  static constexpr size_t kMaxEntries = 14;

  // Parses a stored text; an empty entry or a doubled newline ends the list.
  static PathHistory Parse(const std::string& stored);
  std::string Stored() const;

  // Moves `path` to the top (an entry equal but for letter case goes), keeping 14 at most.
  // An empty path, or one holding a line feed (which the stored text cannot keep), leaves the
  // list alone.
  void Use(const std::string& path);
  void Clear() { entries_.clear(); }

  const std::vector<std::string>& entries() const { return entries_; }  // newest first

 private:
  std::vector<std::string> entries_;
};

}  // namespace lan::blockmule
