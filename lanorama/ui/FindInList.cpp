#include "lanorama/ui/FindInList.h"

#include "common/text/Text.h"

namespace lan::lanorama {

int FindNextRow(int count, int current, const std::string& pattern, unsigned options,
                const std::function<std::string(int)>& pathOf) {
  if (count <= 0) return -1;
  const bool down = (options & FIND_DOWN) != 0;
  const bool matchCase = (options & FIND_MATCH_CASE) != 0;
  int row;
  if (down) row = current < 0 || current >= count - 1 ? 0 : current + 1;
  else row = current <= 0 || current >= count ? count - 1 : current - 1;
  const std::string wanted = matchCase ? pattern : ToLowerUtf8(pattern);
  const int step = down ? 1 : -1;
  const int end = down ? count - 1 : 0;
  for (;; row += step) {
    std::string candidate = pathOf(row);
    if (!(options & FIND_WHOLE_NAME)) {
      const size_t slash = candidate.rfind('\\');
      if (slash != std::string::npos) candidate.erase(0, slash + 1);
    }
    if (!matchCase) candidate = ToLowerUtf8(candidate);
    if (candidate.find(wanted) != std::string::npos || row == end) return row;
  }
}

}  // namespace lan::lanorama
