#include "lanorama/engine/Scheme.h"

#include "common/paths/Paths.h"
#include "common/text/Text.h"

namespace lan::lanorama {
namespace {

std::string Words(std::initializer_list<const char*> words) {
  std::string out;
  for (const char* w : words) {
    out += w;
    out += '\t';
  }
  return out;
}

// Tab-terminated words, lower-cased; text after the last tab is not a word.
std::vector<std::string> SplitWords(const std::string& list) {
  std::vector<std::string> words;
  std::string lowered = ToLowerUtf8(list);
  size_t start = 0;
  for (size_t tab = lowered.find('\t'); tab != std::string::npos; tab = lowered.find('\t', start)) {
    words.push_back(lowered.substr(start, tab - start));
    start = tab + 1;
  }
  return words;
}

std::unique_ptr<Scheme> Make(const char* name, int32_t kind, uint32_t flags, int32_t sortColumn,
                             uint64_t minSize, uint64_t maxSize, std::string keywords,
                             std::string extensions) {
  auto s = std::make_unique<Scheme>();
  s->name = name;
  s->listKind = kind;
  s->flags = flags;
  s->defaultSortColumn = sortColumn;
  s->minSize = minSize;
  s->maxSize = maxSize;
  s->shareKeywords = std::move(keywords);
  s->extensions = std::move(extensions);
  return s;
}

}  // namespace

SchemeTable BuildDefaultSchemes() {
  const std::string videoExtensions = Words({"avi", "mpg", "dat", "wmf", "divx", "asf"});
  SchemeTable t;
  t[0] = Make("All Sharing", LIST_SHARES, 0x08, 0, 0, 0, Words({"\\"}), "");
  t[1] = Make("Film", LIST_FILES, 0x148, 0, 100'000'000, 0,
              Words({"film", "фильм", "video", "cinema", "movi", "avi", "kvn", "cartoon", "mult",
                     "мульт", "kino\\"}),
              videoExtensions);
  t[2] = Make("Music", LIST_FILES, 0x148, 1, 1'000'000, 0,
              Words({"mus", "muz", "муз", "mp3", "sound"}), Words({"mp3", "vqf", "ogg"}));
  t[3] = Make("Clip", LIST_FILES, 0x1C8, 0, 5'600'000, 90'000'000,
              Words({"clip", "клип", "video", "movi", "avi"}), videoExtensions);
  t[4] = Make("Install Sharing", LIST_SHARES, 0x08, 0, 0, 0, Words({"inst", "set", "soft"}), "");
  t[5] = Make("Game Sharing", LIST_SHARES, 0x08, 0, 0, 0, Words({"gam", "cd"}), "");
  t[6] = Make("Book Sharing", LIST_SHARES, 0x08, 0, 0, 0, Words({"libr", "book", "doc"}), "");
  return t;
}

ActiveScheme::ActiveScheme(const Scheme& scheme, int slot) : scheme_(scheme), slot_(slot) {
  if (scheme_.flags & SCHEME_SHARE_KEYWORDS) shareWords_ = SplitWords(scheme_.shareKeywords);
  if (scheme_.flags & SCHEME_EXTENSIONS) extensionWords_ = SplitWords(scheme_.extensions);
}

bool ActiveScheme::ShareFits(const std::string& shareName) const {
  if (shareWords_.empty()) return false;
  const std::string text = ToLowerUtf8("\\" + shareName + "\\");
  for (const std::string& w : shareWords_) {
    if (text.find(w) != std::string::npos) return true;
  }
  return false;
}

bool ActiveScheme::FileFits(const std::string& fileName, uint64_t size) const {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension(std::string_view(fileName).substr(dot + 1));
  bool ascii = true;
  for (char& c : extension) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!ascii) extension = ToLowerUtf8(extension);  // the walk's hot path stays off ICU
  bool match = false;
  for (const std::string& e : extensionWords_) match = match || e == extension;
  if (!match) return false;
  if ((scheme_.flags & SCHEME_MIN_SIZE) && !(size > scheme_.minSize)) return false;
  if ((scheme_.flags & SCHEME_MAX_SIZE) && !(size < scheme_.maxSize)) return false;
  return true;
}

std::optional<int> FindSchemeSlot(const SchemeTable& table, const std::string& name) {
  for (int i = 0; i < kSchemeSlots; ++i) {
    if (table[i] && table[i]->name == name) return i;
  }
  return std::nullopt;
}

}  // namespace lan::lanorama
