#include "lanorama/lists/ExportList.h"

#include <ctime>

#include "common/paths/Paths.h"
#include "common/text/Text.h"
#include "lanorama/engine/SafeText.h"
#include "lanorama/lists/ListFile.h"

namespace lan::lanorama {
namespace {

std::string Escape(std::string_view text) { return MarkupText(text); }

std::string TimeText(uint64_t modified) {
  if (modified == 0) return {};
  const time_t t = static_cast<time_t>(UnixSecondsFromFileTime(modified));
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buf[64];
  return std::strftime(buf, sizeof buf, "%Y.%m.%d\t%H.%M.%S", &local) ? buf : "";
}

const char* const kHtmlHeader =
    "<html>\r\n<META HTTP-EQUIV=\"Content-Type\" content=\"text/html;\"charset=\"windows-1251\">\r\n"
    "<head>\r\n<title>Список файлов</title>\r\n<STYLE>\r\ntable{ \r\nfont-family:'MS Sans Serif';\r\n"
    " font-size: x-small}\r\n</STYLE>\r\n</head>\r\n<body>\r\n"
    "<table border=0 cellspacing=0 cellpadding=4>\r\n<tr><th>Файл<th>Размер\r\n";
const char* const kHtmlFooter = "</table>\r\n</body>\r\n</html>\r\n";
const char* const kAsxHeader =
    "<Asx Version = \"3.0\" >\r\n<Param Name = \"Name\" Value = \"AlPlayList\" /><Param Name = "
    "\"AllowShuffle\" Value = \"yes\" />";

}  // namespace

int FormatFromName(const std::string& name) {
  const std::string ext = ToLowerUtf8(TextAfterLastDot(name));
  if (ext == "htm" || ext == "html") return EXPORT_HTML;
  if (ext == "m3u") return EXPORT_M3U;
  if (ext == "asx") return EXPORT_ASX;
  if (ext == "dsk") return EXPORT_DSK;
  return 0;
}

std::optional<std::string> ExportText(const std::vector<const FoundFile*>& records, int format,
                                      const ExportOptions& options) {
  auto link = [&](const FoundFile* r) {
    return options.smbLinks ? UncToSmbUrl(r->path()) : std::string(r->path());
  };
  std::string out;
  switch (format) {
    case EXPORT_HTML: {
      out = kHtmlHeader;
      for (size_t i = 0; i < records.size(); ++i) {
        const FoundFile* r = records[i];
        out += "<tr ";
        out += i % 2 ? "bgcolor=#f6f6f6" : "";
        out += "><td><a href=\"" + Escape(link(r)) + "\">" +
               Escape(TextAfterLastBackslash(r->path())) + "</a><td>" + std::to_string(r->size) +
               "\r\n";
      }
      out += kHtmlFooter;
      return EncodeWindows1251(out, Unmappable::NumericReferences);
    }
    case EXPORT_M3U:
      out = "#EXTM3U\r\n";
      for (const FoundFile* r : records) out += OneLineText(link(r)) + "\r\n";
      return out;
    case EXPORT_ASX:
      out = kAsxHeader;
      for (const FoundFile* r : records) {
        const std::string name = Escape(TextAfterLastBackslash(r->path()));
        const std::string url = Escape(link(r));
        out += "<Entry><Title>" + name + "</Title>\r\n<Param Name = \"Name\" Value = \"" + name +
               "\" />\r\n<Param Name = \"MediaType\" Value = \"video\" />\r\n<Param Name = "
               "\"MediaAttribute\" Value = \"0\" /><Param Name = \"SourceURL\" Value = \"" + url +
               "\" /><Ref hRef = \"" + url + "\" />\r\n</Entry>\r\n";
      }
      out += "</Asx>";
      return out;
    case EXPORT_DSK:
      for (const FoundFile* r : records) {
        out += OneLineText(r->path()) + "\t" + std::to_string(r->size) + "\t" + TimeText(r->modified) + "\r\n";
      }
      return out;
    default:
      return std::nullopt;
  }
}

ExportResult ExportList(const std::vector<const FoundFile*>& records, const std::string& path,
                        int format, const ExportOptions& options) {
  const std::optional<std::string> out = ExportText(records, format, options);
  if (!out) return {false, "Format not supported"};
  const std::string problem = WriteListFile(path, *out);
  if (!problem.empty()) {
    return {false, "Cannot save the list as \"" + OneLineText(path) + "\": " + problem + ". Nothing was written."};
  }
  return {};
}

}  // namespace lan::lanorama
