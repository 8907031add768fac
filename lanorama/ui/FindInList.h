#pragma once
// Searching the result list for a text in the names of its rows: where the search starts, which
// rows it examines and which row it ends on.

#include <functional>
#include <string>

namespace lan::lanorama {

enum FindOption : unsigned {
  FIND_MATCH_CASE = 1,
  FIND_REGULAR_EXPRESSION = 2,  // never set: its box is hidden, and the search ignores it
  FIND_WHOLE_NAME = 4,          // the whole path, not the text after its last backslash
  FIND_DOWN = 8,
};

// The row a Find Next ends on among `count` rows, starting beside `current` (-1 for none): the
// first row whose name holds `pattern`, else the last row examined (the last row downwards,
// row 0 upwards). -1 when there are no rows. `pathOf(row)` gives a row's path.
int FindNextRow(int count, int current, const std::string& pattern, unsigned options,
                const std::function<std::string(int)>& pathOf);

}  // namespace lan::lanorama
