#pragma once
// The result list's columns: the table of all columns, the two column sets, and the text of
// each cell, shared by the window and the console.

#include <array>
#include <string>
#include <vector>

#include "common/text/Text.h"  // HumanSize
#include "lanorama/engine/FoundFile.h"

namespace lan::lanorama {

enum ColumnId {
  COL_PATH_TO_FILE = 0, COL_FILE_NAME, COL_EXT, COL_FILE_NAME_AND_EXT, COL_FULL_NAME,
  COL_LAST_FOLDER, COL_DATE, COL_SIZE, COL_SHARE_NAME, COL_HOST_NAME, COL_COMMENT,
  // Beyond the two sets: shown in a file list on request.
  COL_MODIFIED,
  kColumnCount
};

struct ColumnDef {
  const char* header;
  int width;
};
extern const std::array<ColumnDef, kColumnCount> kColumns;

// The column ids shown for a list kind, left to right.
std::vector<int> ColumnSetFor(int listKind);
// The column id whose header reads `header` (exactly), or -1.
int ColumnByHeader(const std::string& header);

std::string CellText(const FoundFile& record, int columnId);

// The record's time to the minute in local time, "2026-12-15 23:10"; empty for none.
std::string ModifiedText(uint64_t filetime);

}  // namespace lan::lanorama
