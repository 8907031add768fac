#pragma once
// Names from the network shown where a character can do harm: a line feed that splits one
// record into two lines, a tab that shifts columns, an escape sequence that drives the user's
// terminal, a character that XML does not allow.

#include <string>
#include <string_view>

namespace lan::lanorama {

// For line-based outputs (console rows, M3U, DiskDir, messages on a terminal): control
// characters U+0000 to U+001F and U+007F become the visible symbols ␀ to ␟ and ␡ (a line feed
// ␊, a tab ␉, escape ␛); C1 controls, the line and paragraph separators and bytes that are not
// UTF-8 become �. Everything else stays as it is.
std::string OneLineText(std::string_view utf8);

// For XML and HTML text and attribute values: &, <, > and " as entities; tab, line feed and
// carriage return, DEL and C1 controls as numeric references; the control characters XML 1.0
// does not allow at all as the symbols of OneLineText; bytes that are not UTF-8 as �.
std::string MarkupText(std::string_view utf8);

}  // namespace lan::lanorama
