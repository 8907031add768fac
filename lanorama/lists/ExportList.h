#pragma once
// Writing the result list as a web page, an M3U or ASX play list, or a DiskDir list.

#include <optional>
#include <string>
#include <vector>

#include "lanorama/engine/FoundFile.h"

namespace lan::lanorama {

enum ExportFormat { EXPORT_HTML = 1, EXPORT_M3U = 2, EXPORT_ASX = 3, EXPORT_DSK = 4 };

struct ExportOptions {
  bool smbLinks = false;  // links as smb:// URLs (for players on Linux) instead of UNC paths
};

struct ExportResult {
  bool ok = true;
  std::string message;  // what to tell the user when not ok
};

// Writes every record, in the order given, in place of `path` whole or not at all (ListFile.h):
// a refused format or a failure leaves what was there. The web page is windows-1251, as its header
// declares (other characters as numeric references); the other formats are UTF-8. Names and
// links are escaped where HTML and XML give characters a meaning, and control characters never
// reach a file raw: the line-based lists (M3U, DiskDir) keep one record per line.
ExportResult ExportList(const std::vector<const FoundFile*>& records, const std::string& path,
                        int format, const ExportOptions& options = {});

// The bytes ExportList writes; nothing for a format outside 1 to 4.
std::optional<std::string> ExportText(const std::vector<const FoundFile*>& records, int format,
                                      const ExportOptions& options = {});

// The format for a name such as "list.asx" (by its extension), or 0.
int FormatFromName(const std::string& name);

}  // namespace lan::lanorama
