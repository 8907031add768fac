#include "common/text/Collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

namespace lan {
namespace {

std::atomic<uint64_t> nextCollatorId{1};

icu::UnicodeString FromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string UserCollationLocale() {
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));  // "ru_RU.UTF-8" -> "ru_RU"
    if (name == "C" || name == "POSIX") return {};
    return name;
  }
  return {};
}

Collator::Collator(CollatorOptions options, std::string locale)
    : options_(options), locale_(locale.empty() ? UserCollationLocale() : std::move(locale)),
      id_(nextCollatorId.fetch_add(1)) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale where = locale_.empty() ? icu::Locale::getRoot() : icu::Locale(locale_.c_str());
  prototype_.reset(icu::Collator::createInstance(where, status));
  if (U_FAILURE(status) || !prototype_) {
    status = U_ZERO_ERROR;
    prototype_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (!prototype_) throw std::runtime_error("ICU collator unavailable");
  prototype_->setStrength(options_.ignoreCase ? icu::Collator::SECONDARY
                                              : icu::Collator::TERTIARY);
  prototype_->setAttribute(UCOL_ALTERNATE_HANDLING,
                           options_.ignoreSymbols ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, status);
  // Ignoring symbols means all of them: blanks, punctuation, symbols ("+<=>^`|~") and currency
  // signs ("$"), the last group that can be made variable. Digits still count.
  if (options_.ignoreSymbols) prototype_->setMaxVariable(UCOL_REORDER_CODE_CURRENCY, status);
  // Latin letters come before every other script in every locale (a Russian locale would put
  // Cyrillic first); the others keep the order of the root collation.
  const int32_t latinFirst[] = {USCRIPT_LATIN};
  prototype_->setReorderCodes(latinFirst, 1, status);
}

Collator::~Collator() = default;

icu::Collator& Collator::ForThisThread() const {
  // Keyed by a never-reused id, so a new Collator at an old address never finds a stale clone.
  thread_local std::unordered_map<uint64_t, std::unique_ptr<icu::Collator>> clones;
  auto& slot = clones[id_];
  if (!slot) slot.reset(prototype_->clone());
  return *slot;
}

int Collator::Compare(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = ForThisThread().compare(FromUtf8(a), FromUtf8(b), status);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string Collator::SortKey(std::string_view text) const {
  icu::UnicodeString s = FromUtf8(text);
  icu::Collator& c = ForThisThread();
  std::string key(text.size() * 4 + 16, '\0');
  int32_t need = c.getSortKey(s, reinterpret_cast<uint8_t*>(key.data()),
                              static_cast<int32_t>(key.size()));
  if (need > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(need));
    need = c.getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), need);
  }
  key.resize(need > 0 ? static_cast<size_t>(need) - 1 : 0);  // drop the terminating zero
  return key;
}

}  // namespace lan
