// The result list's export writers with hostile records (names holding markup, quotes, line
// breaks, tabs, control characters, bytes that are not UTF-8): the web page and the ASX play list
// carry no markup from a record, the line-based lists keep one record per line.

#include <algorithm>
#include <cstring>

#include "common/text/Text.h"
#include "lanorama/engine/FoundFile.h"
#include "lanorama/lists/ExportList.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;
using namespace lan::lanorama;

namespace {

size_t Count(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  FUZZ_CHECK(start == text.size());  // every line ends in CR LF
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts = fuzz::Texts(data, size, 1);
  uint64_t modified = 0;
  std::memcpy(&modified, data, std::min(size, sizeof modified));

  RecordPool pool;
  std::vector<const FoundFile*> hostile, plain;
  for (const std::string& t : texts) {
    hostile.push_back(MakeFileRecord(pool, t, t.size() * 1234567891ull, modified));
    plain.push_back(MakeFileRecord(pool, "\\\\PC\\share\\film.avi", 1, modified));
  }

  for (const bool smbLinks : {false, true}) {
    const ExportOptions options{smbLinks};
    for (int format : {EXPORT_HTML, EXPORT_ASX}) {
      const std::optional<std::string> out = ExportText(hostile, format, options);
      const std::optional<std::string> reference = ExportText(plain, format, options);
      FUZZ_CHECK(out && reference);
      // Every <, > and " is the writer's own: as many as plain records give.
      for (char c : {'<', '>', '"'}) FUZZ_CHECK(Count(*out, c) == Count(*reference, c));
      FUZZ_CHECK(Count(*out, '\n') == Count(*reference, '\n'));
      FUZZ_CHECK(Count(*out, '\r') == Count(*reference, '\r'));
      if (format == EXPORT_ASX) FUZZ_CHECK(LogText(*out) == *out);
    }
    const std::optional<std::string> m3u = ExportText(hostile, EXPORT_M3U, options);
    FUZZ_CHECK(m3u);
    const std::vector<std::string> m3uLines = Lines(*m3u);
    FUZZ_CHECK(m3uLines.size() == hostile.size() + 1);
    // Nothing raw that could hide or reorder a name: the text is its own visible form.
    for (const std::string& line : m3uLines) FUZZ_CHECK(OneLineText(line) == line);

    const std::optional<std::string> dsk = ExportText(hostile, EXPORT_DSK, options);
    FUZZ_CHECK(dsk);
    const std::vector<std::string> dskLines = Lines(*dsk);
    FUZZ_CHECK(dskLines.size() == hostile.size());
    for (const std::string& line : dskLines) {
      FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos && LogText(line) == line);
      const size_t tabs = Count(line, '\t');
      FUZZ_CHECK(tabs == 2 || tabs == 3);  // path, size, and the date and time when there is one
    }
  }
  FUZZ_CHECK(!ExportText(hostile, 0));
  FUZZ_CHECK(!ExportText(hostile, 5));
  return 0;
}
