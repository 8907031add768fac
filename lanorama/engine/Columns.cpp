#include "lanorama/engine/Columns.h"

#include <ctime>
#include <iterator>
#include <string_view>

#include "lanorama/engine/Scheme.h"

namespace lan::lanorama {

const std::array<ColumnDef, kColumnCount> kColumns = {{
    {"Path To File", 20}, {"File Name", 180}, {"Ext", 20}, {"File Name and Ext", 180},
    {"Full Name", 80}, {"Last Folder", 110}, {"Date", 80}, {"Size", 80},
    {"Share Name", 180}, {"Host Name", 100}, {"Comment", 160}, {"Modified", 120},
}};

std::vector<int> ColumnSetFor(int listKind) {
  if (listKind == LIST_SHARES) return {COL_SHARE_NAME, COL_HOST_NAME, COL_COMMENT};
  if (listKind == LIST_FILES) return {COL_FILE_NAME, COL_LAST_FOLDER, COL_SIZE, COL_FULL_NAME};
  return {};
}

int ColumnByHeader(const std::string& header) {
  for (int i = 0; i < kColumnCount; ++i) {
    if (header == kColumns[i].header) return i;
  }
  return -1;
}

namespace {

std::string FileNameCell(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t start = path.rfind('\\', dot);
  start = start == std::string_view::npos ? 0 : start + 1;
  // Leading marks and blanks (codes below '0', and '_') are skipped, never past the dot.
  while (start < dot) {
    const unsigned char c = static_cast<unsigned char>(path[start]);
    if (c >= 128 || (c >= '0' && c != '_')) break;
    ++start;
  }
  return std::string(path.substr(start, dot - start));
}

std::string LastFolderCell(std::string_view path) {
  const size_t last = path.rfind('\\');
  if (last == std::string_view::npos || last == 0) return {};
  const size_t before = path.rfind('\\', last - 1);
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  return std::string(path.substr(start, last - start));
}

std::string DateCell(uint64_t modified) {
  if (modified == 0) return {};
  const time_t t = static_cast<time_t>(UnixSecondsFromFileTime(modified));
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buf[64];
  return std::strftime(buf, sizeof buf, "%d %B %Y", &local) ? buf : "";
}

}  // namespace

std::string ModifiedText(uint64_t filetime) {
  if (filetime == 0) return {};
  const time_t t = static_cast<time_t>(UnixSecondsFromFileTime(filetime));
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buf[64];
  return std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local) ? buf : "";
}

std::string CellText(const FoundFile& record, int columnId) {
  const std::string_view path = record.path();
  switch (columnId) {
    case COL_FILE_NAME: return FileNameCell(path);
    case COL_FULL_NAME: return std::string(path);
    case COL_LAST_FOLDER: return LastFolderCell(path);
    case COL_DATE: return DateCell(record.modified);
    case COL_SIZE: return std::to_string(record.size);
    case COL_SHARE_NAME: {
      const size_t last = path.rfind('\\');
      return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
    }
    case COL_HOST_NAME: {
      std::string_view rest = path.substr(path.rfind("\\\\", 0) == 0 ? 2 : 0);
      return std::string(rest.substr(0, rest.find('\\')));
    }
    case COL_COMMENT: return record.comment();
    case COL_MODIFIED: return ModifiedText(record.modified);
    default: return {};
  }
}

}  // namespace lan::lanorama
