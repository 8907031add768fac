#pragma once
// The export dialog's rules that do not need a window: its type list, the initial type, and
// the renaming of the file name when the type changes.

#include <string>
#include <vector>

namespace lan::lanorama {

constexpr const char* kExportTitle = "Save As (Select File Format Type in ComboBox)";
constexpr const char* kExportTypes =
    "Web page (*.htm)|WinAmp Play List (*.m3u)|Windows Media Player Play List (*.asx)|"
    "Total Commander DiskDir Format (*.dsk)";
constexpr const char* kExportDefaultName = "filelist.htm";

struct ExportFilter {
  std::vector<std::string> entries;     // "Web page (*.htm)"
  std::vector<std::string> patterns;    // "*.htm"
  std::vector<std::string> extensions;  // ".htm"
};

// Splits the description at "|" (at most 20 entries); a pattern is the text in parentheses.
ExportFilter BuildExportFilter(const std::string& description);
// The 1-based format index a default name starts with ("filelist.htm" -> 1).
int InitialExportFormat(const std::string& defaultName, const ExportFilter& filter);
// The file name field's first text: the default name, or "*" and the first extension.
std::string InitialExportName(const std::string& defaultName, const ExportFilter& filter);
// The name the field shows after the type changes to `typeText`.
std::string RenameForType(const std::string& fieldText, const std::string& typeText);

}  // namespace lan::lanorama
