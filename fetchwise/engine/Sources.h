#pragma once
// Turning the Source text (the command line, the Source field) into sources.

#include <string>
#include <vector>

namespace lan::fetchwise {

// Splits a Source text: blanks separate; "..." quotes a source; an unquoted "\\server\share"
// keeps blanks inside the server and share names, and the rest of it ends at the next blank.
std::vector<std::string> ParseSources(const std::string& text);

// The Source text for a list of arguments: each argument that holds a blank in double quotes.
std::string JoinSourceArguments(const std::vector<std::string>& arguments);

}  // namespace lan::fetchwise
