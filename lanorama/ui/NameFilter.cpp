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
  // Most names are Latin or Russian: those need no trip through ICU, whose lower case they
  // take here byte by byte (capitals U+0400 to U+042F are two bytes, as their small letters).
  std::string out(utf8);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
      continue;
    }
    const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
    if (c == 0xD1 && next >= 0x80 && next <= 0xBF) {  // U+0440 to U+047F: small letters and
      if (next <= 0x9F) {                             // up to U+045F, no more
        ++i;
        continue;
      }
      return ToLowerUtf8(utf8);
    }
    if (c != 0xD0 || next < 0x80 || next > 0xBF) return ToLowerUtf8(utf8);
    if (next <= 0x8F) {  // U+0400 to U+040F: Ѐ to Џ, small letters U+0450 to U+045F
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(next + 0x10);
    } else if (next <= 0x9F) {  // А to П
      out[i + 1] = static_cast<char>(next + 0x20);
    } else if (next <= 0xAF) {  // Р to Я, small letters U+0440 to U+044F
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(next - 0x20);
    }
    ++i;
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

void FoldedNames::Reserve(size_t records) {
  at_.reserve(records);
  text_.reserve(records * 32);
}

void FoldedNames::Clear() {
  at_ = {};
  text_ = {};
}

}  // namespace lan::lanorama
