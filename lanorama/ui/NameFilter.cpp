#include "lanorama/ui/NameFilter.h"

#include <algorithm>

#include "common/text/Text.h"

namespace lan::lanorama {

NameFilter::NameFilter(std::string_view text) {
  const std::string folded = Fold(text);
  size_t at = 0;
  while (at < folded.size()) {
    const size_t start = folded.find_first_not_of(" \t\r\n", at);
    if (start == std::string::npos) break;
    size_t end = folded.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = folded.size();
    words_.emplace_back(folded, start, end - start);
    at = end;
  }
}

bool NameFilter::Matches(std::string_view foldedName) const {
  for (const std::string& word : words_) {
    if (foldedName.find(word) == std::string_view::npos) return false;
  }
  return true;
}

bool NameFilter::Narrows(const NameFilter& other) const {
  return std::all_of(other.words_.begin(), other.words_.end(), [&](const std::string& theirs) {
    return std::any_of(words_.begin(), words_.end(),
                       [&](const std::string& ours) { return ours.find(theirs) != std::string::npos; });
  });
}

std::string NameFilter::Fold(std::string_view utf8) {
  // Most names are ASCII: those need no trip through ICU.
  std::string out(utf8);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return ToLowerUtf8(utf8);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view NameFilter::NameOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

uint32_t FoldedNames::Of(const FoundFile& record) {
  auto [it, added] = at_.try_emplace(&record, static_cast<uint32_t>(text_.size()));
  if (added) {
    text_ += NameFilter::Fold(NameFilter::NameOf(record.path()));
    text_ += '\0';
  }
  return it->second;
}

void FoldedNames::Clear() {
  at_ = {};
  text_ = {};
}

}  // namespace lan::lanorama
