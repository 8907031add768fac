// Fetchwise's Source text (the Source field, the command line joined): split into sources, and
// arguments joined into a text and split again.

#include "fetchwise/engine/Sources.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  const std::vector<std::string> sources = fetchwise::ParseSources(text);
  for (const std::string& s : sources) {
    FUZZ_CHECK(!s.empty());
    FUZZ_CHECK(s.size() <= text.size());
  }
  // Arguments as the command line gives them come back one for one. The text has no escape for
  // a double quote, so arguments holding one are left out.
  std::vector<std::string> arguments;
  for (std::string& a : fuzz::Texts(data, size, 1)) {
    if (!a.empty() && a.find('"') == std::string::npos) arguments.push_back(std::move(a));
  }
  FUZZ_CHECK(fetchwise::ParseSources(fetchwise::JoinSourceArguments(arguments)) == arguments);
  return 0;
}
