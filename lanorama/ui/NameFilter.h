#pragma once
// Narrowing the result list to the names that hold every word typed, whatever their case, in
// any script. A name is folded once, when first needed, and kept: a keystroke then only
// compares bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lanorama/engine/FoundFile.h"

namespace lan::lanorama {

class NameFilter {
 public:
  // The words of `text`, split at blanks; none: every name passes.
  explicit NameFilter(std::string_view text = {});

  bool empty() const { return words_.empty(); }
  const std::vector<std::string>& words() const { return words_; }
  // Whether a folded name holds every word.
  bool Matches(std::string_view foldedName) const;
  // Whether every name that passes this filter passes `other` too (each of its words lies in
  // one of ours), so only the names `other` passed need a look.
  bool Narrows(const NameFilter& other) const;

  // Lower case, as the words are compared: "Фильм.AVI" -> "фильм.avi".
  static std::string Fold(std::string_view utf8);
  // The name the filter looks at: a file's name with its extension, a share row's share.
  static std::string_view NameOf(std::string_view path);

 private:
  std::vector<std::string> words_;
};

// The folded names of a search's records, each folded at its first sight.
class FoldedNames {
 public:
  // Where the record's folded name lies (the record must be alive: read under the store's lock).
  uint32_t Of(const FoundFile& record);
  std::string_view At(uint32_t at) const { return std::string_view(text_.data() + at); }
  void Clear();
  // Room for this many records' names without growing.
  void Reserve(size_t records);

 private:
  std::unordered_map<const FoundFile*, uint32_t> at_;
  std::string text_;  // the names one after another, each ending in a NUL
};

}  // namespace lan::lanorama
