#pragma once
// Search schemes: which shares a search enters, whether it lists the shares or their files,
// and which files count.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lan::lanorama {

enum SchemeFlag : uint32_t {
  SCHEME_SHARE_KEYWORDS = 0x08,
  SCHEME_MIN_SIZE = 0x40,
  SCHEME_MAX_SIZE = 0x80,
  SCHEME_EXTENSIONS = 0x100,
};

enum ListKind : int32_t { LIST_SHARES = 1, LIST_FILES = 3 };

struct Scheme {
  int32_t listKind = 0;
  uint32_t flags = 0;
  int32_t defaultSortColumn = 0;
  uint64_t minSize = 0;  // sizes are compared in 64 bits: a 5 GB film is 5 GB
  uint64_t maxSize = 0;
  std::string name;
  std::string shareKeywords;  // words, each followed by a tab
  std::string extensions;     // extensions without the dot, each followed by a tab
};

constexpr int kSchemeSlots = 16;
using SchemeTable = std::array<std::unique_ptr<Scheme>, kSchemeSlots>;

// The seven built-in schemes in slots 0 to 6.
SchemeTable BuildDefaultSchemes();

// The scheme in force: a copy of a table entry with its word lists lower-cased and split.
class ActiveScheme {
 public:
  ActiveScheme() = default;
  explicit ActiveScheme(const Scheme& scheme, int slot);

  const Scheme& scheme() const { return scheme_; }
  int slot() const { return slot_; }
  const std::vector<std::string>& shareWords() const { return shareWords_; }
  const std::vector<std::string>& extensionWords() const { return extensionWords_; }

  // Whether a share of that name is entered: a keyword occurs in "\name\" lower-cased.
  bool ShareFits(const std::string& shareName) const;
  // Whether a file of that name and size is a result.
  bool FileFits(const std::string& fileName, uint64_t size) const;

 private:
  Scheme scheme_;
  int slot_ = -1;
  std::vector<std::string> shareWords_;
  std::vector<std::string> extensionWords_;
};

// The slot whose name equals `name` exactly (case counts), among the non-empty slots.
std::optional<int> FindSchemeSlot(const SchemeTable& table, const std::string& name);

}  // namespace lan::lanorama
