#pragma once
// Locale-aware comparison of UTF-8 texts, for sorting result lists as a user expects.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace lan {

struct CollatorOptions {
  bool ignoreCase = false;     // "a" equals "A"
  bool ignoreSymbols = false;  // blanks, punctuation, symbols and currency signs do not count
};

// Whatever the locale, Latin letters sort before the letters of other scripts.

// Safe to use from several threads at once: each thread works on its own clone.
class Collator {
 public:
  // An empty locale takes the user's locale (LC_ALL, LC_COLLATE, LANG), root when none is set.
  explicit Collator(CollatorOptions options = {}, std::string locale = {});
  ~Collator();
  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;

  // -1, 0 or +1.
  int Compare(std::string_view a, std::string_view b) const;
  // Byte strings that compare with memcmp (or std::string's <) as Compare does.
  std::string SortKey(std::string_view text) const;

  const CollatorOptions& options() const { return options_; }
  const std::string& locale() const { return locale_; }

 private:
  icu::Collator& ForThisThread() const;

  CollatorOptions options_;
  std::string locale_;
  std::unique_ptr<icu::Collator> prototype_;
  uint64_t id_;
};

// The locale name the user's environment asks for ("" for root).
std::string UserCollationLocale();

}  // namespace lan
