// Blockmule's stored path history: any stored text reads as a usable list, and what is written
// reads back as the same list.

#include "blockmule/engine/PathHistory.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;
using blockmule::PathHistory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> texts = fuzz::Texts(data, size, 1);
  PathHistory history = PathHistory::Parse(texts[0]);
  FUZZ_CHECK(history.entries().size() <= PathHistory::kMaxEntries);
  for (const std::string& e : history.entries()) {
    FUZZ_CHECK(!e.empty());
    FUZZ_CHECK(e.find('\n') == std::string::npos);
  }
  FUZZ_CHECK(PathHistory::Parse(history.Stored()).entries() == history.entries());

  // Paths the user went to (the other texts) join the list; the list stays one that reads back.
  for (size_t i = 1; i < texts.size(); ++i) {
    history.Use(texts[i]);
    FUZZ_CHECK(history.entries().size() <= PathHistory::kMaxEntries);
    FUZZ_CHECK(PathHistory::Parse(history.Stored()).entries() == history.entries());
  }
  return 0;
}
