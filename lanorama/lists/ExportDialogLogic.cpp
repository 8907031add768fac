#include "lanorama/lists/ExportDialogLogic.h"

namespace lan::lanorama {

ExportFilter BuildExportFilter(const std::string& description) {
  ExportFilter f;
  size_t start = 0;
  while (start <= description.size() && f.entries.size() < 20) {
    size_t bar = description.find('|', start);
    std::string entry = description.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!entry.empty()) {
      const size_t open = entry.find('(');
      const size_t close = entry.find(')', open == std::string::npos ? 0 : open);
      std::string pattern = open != std::string::npos && close != std::string::npos
                                ? entry.substr(open + 1, close - open - 1)
                                : "";
      f.entries.push_back(entry);
      f.patterns.push_back(pattern);
      f.extensions.push_back(!pattern.empty() && pattern[0] == '*' ? pattern.substr(1) : pattern);
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return f;
}

int InitialExportFormat(const std::string& defaultName, const ExportFilter& filter) {
  const size_t dot = defaultName.find('.');
  if (defaultName.empty() || dot == std::string::npos) return 1;
  const std::string tail = defaultName.substr(dot);
  for (size_t i = 0; i < filter.extensions.size(); ++i) {
    if (filter.extensions[i] == tail) return static_cast<int>(i) + 1;
  }
  return 1;
}

std::string InitialExportName(const std::string& defaultName, const ExportFilter& filter) {
  if (!defaultName.empty()) return defaultName;
  return "*" + (filter.extensions.empty() ? std::string() : filter.extensions[0]);
}

std::string RenameForType(const std::string& fieldText, const std::string& typeText) {
  const size_t star = typeText.find('*');
  const size_t close = typeText.find(')', star == std::string::npos ? 0 : star);
  const std::string ext = star == std::string::npos
                              ? std::string()
                              : typeText.substr(star + 1, close == std::string::npos ? std::string::npos : close - star - 1);
  if (fieldText.empty()) return "*" + ext;
  const size_t dot = fieldText.find('.');
  if (dot != std::string::npos) return fieldText.substr(0, dot) + ext;
  return fieldText + ext;
}

}  // namespace lan::lanorama
