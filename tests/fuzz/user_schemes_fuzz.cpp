// The user's schemes as the settings file may hold them after a hand, another version or a
// damaged disk had it: any text reads without harm, and what is read is always a set of schemes
// the table can take (at most the free slots, names plain, unique and not built-in, every list
// tab-terminated, sizes in order) that is written and read back unchanged. The fields of the
// scheme form: whatever is taken gives the same scheme again through the form.

#include "common/settings/IniSettingsFile.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/text/Text.h"
#include "lanorama/engine/Columns.h"
#include "lanorama/engine/UserSchemes.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;
using namespace lan::lanorama;

namespace {

bool SameScheme(const Scheme& a, const Scheme& b) {
  return a.listKind == b.listKind && a.flags == b.flags && a.defaultSortColumn == b.defaultSortColumn &&
         a.minSize == b.minSize && a.maxSize == b.maxSize && a.name == b.name && a.shareKeywords == b.shareKeywords &&
         a.extensions == b.extensions;
}

void CheckScheme(const Scheme& s) {
  FUZZ_CHECK(s.listKind == LIST_FILES);
  FUZZ_CHECK(!s.name.empty() && OneLineText(s.name) == s.name);
  FUZZ_CHECK(!s.extensions.empty() && s.extensions.back() == '\t');
  FUZZ_CHECK(!s.shareKeywords.empty() && s.shareKeywords.back() == '\t');
  FUZZ_CHECK((s.flags & (SCHEME_SHARE_KEYWORDS | SCHEME_EXTENSIONS)) == (SCHEME_SHARE_KEYWORDS | SCHEME_EXTENSIONS));
  FUZZ_CHECK(((s.flags & SCHEME_MIN_SIZE) != 0) == (s.minSize > 0));
  FUZZ_CHECK(((s.flags & SCHEME_MAX_SIZE) != 0) == (s.maxSize > 0));
  FUZZ_CHECK(s.minSize == 0 || s.maxSize == 0 || s.minSize < s.maxSize);
  FUZZ_CHECK(s.defaultSortColumn >= 0 && s.defaultSortColumn < static_cast<int>(ColumnSetFor(LIST_FILES).size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  const std::vector<Scheme> read = ReadUserSchemes(IniSettingsFile::Parse(text));
  FUZZ_CHECK(read.size() <= static_cast<size_t>(kMaxUserSchemes));
  std::vector<std::string> folded;
  for (const auto& builtIn : BuildDefaultSchemes()) {
    if (builtIn) folded.push_back(ToLowerUtf8(builtIn->name));
  }
  for (const Scheme& s : read) {
    CheckScheme(s);
    const std::string name = ToLowerUtf8(s.name);
    for (const std::string& other : folded) FUZZ_CHECK(other != name);
    folded.push_back(name);
  }
  MemorySettingsStore store;
  FUZZ_CHECK(WriteUserSchemes(store, read));
  const std::vector<Scheme> again = ReadUserSchemes(store);
  FUZZ_CHECK(again.size() == read.size());
  for (size_t i = 0; i < read.size(); ++i) FUZZ_CHECK(SameScheme(again[i], read[i]));

  // Sizes as typed: whatever is taken is shown as a text that is taken as the same size.
  if (const std::optional<uint64_t> bytes = ParseSize(text)) FUZZ_CHECK(ParseSize(FormatSize(*bytes)) == bytes);

  // The form's fields.
  const std::vector<std::string> f = fuzz::Texts(data, size, 6);
  const UserSchemeFields fields{f[0], f[1], f[2], f[3], f[4], static_cast<int>(f[5].size()) - 1};
  const ParsedScheme parsed = ParseUserScheme(fields, {"Film"});
  if (parsed.scheme) {
    CheckScheme(*parsed.scheme);
    const ParsedScheme shown = ParseUserScheme(FieldsOf(*parsed.scheme), {"Film"});
    FUZZ_CHECK(shown.scheme.has_value() && SameScheme(*shown.scheme, *parsed.scheme));
  } else {
    FUZZ_CHECK(!parsed.refusal.message.empty());
  }
  return 0;
}
