#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "common/text/Text.h"
#include "lanorama/lists/ExportDialogLogic.h"
#include "lanorama/engine/SafeText.h"
#include "lanorama/lists/ExportList.h"
#include "lanorama/lists/ListFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::lanorama {
namespace {

using test::ReadLocalFile;

class ExportTest : public ::testing::Test {
 protected:
  std::string Export(const std::vector<const FoundFile*>& records, int format, ExportOptions options = {}) {
    const std::string path = dir / "out";
    EXPECT_TRUE(ExportList(records, path, format, options).ok);
    return ReadLocalFile(path);
  }
  test::TempDir dir;
  RecordPool pool;
};

const std::string kHtmlHead =
    "<html>\r\n<META HTTP-EQUIV=\"Content-Type\" content=\"text/html;\"charset=\"windows-1251\">\r\n"
    "<head>\r\n<title>\xD1\xEF\xE8\xF1\xEE\xEA \xF4\xE0\xE9\xEB\xEE\xE2</title>\r\n<STYLE>\r\n"
    "table{ \r\nfont-family:'MS Sans Serif';\r\n font-size: x-small}\r\n</STYLE>\r\n</head>\r\n"
    "<body>\r\n<table border=0 cellspacing=0 cellpadding=4>\r\n<tr><th>\xD4\xE0\xE9\xEB<th>"
    "\xD0\xE0\xE7\xEC\xE5\xF0\r\n";
const std::string kHtmlFoot = "</table>\r\n</body>\r\n</html>\r\n";
const std::string kAsxHead =
    "<Asx Version = \"3.0\" >\r\n<Param Name = \"Name\" Value = \"AlPlayList\" /><Param Name = "
    "\"AllowShuffle\" Value = \"yes\" />";

TEST_F(ExportTest, EmptyList) {
  EXPECT_EQ(Export({}, EXPORT_HTML), kHtmlHead + kHtmlFoot);
  EXPECT_EQ(Export({}, EXPORT_M3U), "#EXTM3U\r\n");
  EXPECT_EQ(Export({}, EXPORT_ASX), kAsxHead + "</Asx>");
  EXPECT_EQ(Export({}, EXPORT_DSK), "");
}

TEST_F(ExportTest, FileListWithBigSizesInEveryFormat) {
  const FoundFile* a = MakeFileRecord(pool, "\\\\PC1\\Films\\big.avi", 5'000'000'000, 0);
  const FoundFile* b = MakeFileRecord(pool, "\\\\PC1\\Films\\Фильм.avi", 3'000'000'000, 0);
  EXPECT_EQ(Export({a, b}, EXPORT_HTML),
            kHtmlHead + "<tr ><td><a href=\"\\\\PC1\\Films\\big.avi\">big.avi</a><td>5000000000\r\n"
                        "<tr bgcolor=#f6f6f6><td><a href=\"\\\\PC1\\Films\\\xD4\xE8\xEB\xFC\xEC.avi\">"
                        "\xD4\xE8\xEB\xFC\xEC.avi</a><td>3000000000\r\n" + kHtmlFoot);
  EXPECT_EQ(Export({a, b}, EXPORT_M3U), "#EXTM3U\r\n\\\\PC1\\Films\\big.avi\r\n\\\\PC1\\Films\\Фильм.avi\r\n");
  EXPECT_EQ(Export({a}, EXPORT_ASX),
            kAsxHead + "<Entry><Title>big.avi</Title>\r\n<Param Name = \"Name\" Value = \"big.avi\" />\r\n"
                       "<Param Name = \"MediaType\" Value = \"video\" />\r\n<Param Name = \"MediaAttribute\" "
                       "Value = \"0\" /><Param Name = \"SourceURL\" Value = \"\\\\PC1\\Films\\big.avi\" />"
                       "<Ref hRef = \"\\\\PC1\\Films\\big.avi\" />\r\n</Entry>\r\n</Asx>");
  EXPECT_EQ(Export({a}, EXPORT_DSK), "\\\\PC1\\Films\\big.avi\t5000000000\t\r\n") << "no time: empty time text";
  EXPECT_EQ(Export({a}, EXPORT_M3U, {.smbLinks = true}), "#EXTM3U\r\nsmb://PC1/Films/big.avi\r\n");
}

// The date and the time of a DiskDir line are the file's in local time, 24 hours, whatever the
// zone and its summer time.
TEST_F(ExportTest, DiskDirDateAndTimeAreLocal) {
  struct Case {
    const char* zone;
    int64_t unixSeconds;
    const char* dateAndTime;
  };
  const Case cases[] = {
      {"UTC0", 1058313599, "2003.07.15\t23.59.59"},                     // 2003-07-15 23:59:59 UTC
      {"JST-9", 1072900800, "2004.01.01\t05.00.00"},                    // 2003-12-31 20:00 UTC: the next year
      {"PST8", 915246245, "1999.01.01\t19.04.05"},                      // 1999-01-02 03:04:05 UTC: the day before
      {"EST5EDT,M3.2.0,M11.1.0", 1300001400 - 3600, "2011.03.13\t01.30.00"},  // before the switch
      {"EST5EDT,M3.2.0,M11.1.0", 1300001400, "2011.03.13\t03.30.00"},         // after it
  };
  const char* saved = std::getenv("TZ");
  const std::string savedZone = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    // FILETIME: 100 ns steps since 1601-01-01 UTC.
    const uint64_t modified = (static_cast<uint64_t>(c.unixSeconds) + 11'644'473'600ull) * 10'000'000ull;
    const FoundFile* film = MakeFileRecord(pool, "\\\\PC1\\Films\\a.avi", 700, modified);
    EXPECT_EQ(Export({film}, EXPORT_DSK), "\\\\PC1\\Films\\a.avi\t700\t" + std::string(c.dateAndTime) + "\r\n");
  }
  if (saved != nullptr) {
    ::setenv("TZ", savedZone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(ExportTest, ShareListAndHostileNames) {
  const FoundFile* s = MakeShareRecord(pool, "\\\\PC1\\Films", "Movies");
  EXPECT_EQ(Export({s}, EXPORT_DSK), "\\\\PC1\\Films\t0\t\r\n");
  const FoundFile* evil = MakeFileRecord(pool, "\\\\PC1\\s\\a\"><script>x&y</script>.avi", 1, 0);
  const std::string html = Export({evil}, EXPORT_HTML);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("a&quot;&gt;&lt;script&gt;x&amp;y&lt;/script&gt;.avi</a>"), std::string::npos);
  EXPECT_EQ(Export({evil}, EXPORT_ASX).find("<script>"), std::string::npos);
  // Characters outside windows-1251 become references in the page.
  EXPECT_NE(Export({MakeFileRecord(pool, "\\\\PC\\s\\日本.avi", 1, 0)}, EXPORT_HTML).find("&#26085;&#26412;.avi"),
            std::string::npos);
}

// Names that hold control characters, line breaks of other kinds, and bytes that are not UTF-8.
const std::vector<std::string> kUnruly = {
    "line\nbreak", "carriage\rreturn", "tab\there", "esc\x1b[2Jclear", "bell\x07", "del\x7f",
    "nel\xC2\x85", "csi\xC2\x9B" "31m", "sep\xE2\x80\xA8line", "para\xE2\x80\xA9graph", "raw\xFF\x9B" "byte",
    "cut\xD0", "unit\x1f", "nul-less\x01",
};

bool HasControlBytes(const std::string& text, const std::string& allowed) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 || c == 0x7F) && allowed.find(static_cast<char>(c)) == std::string::npos) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;  // a C1 control
    }
  }
  return false;
}

TEST(SafeText, ControlCharactersBecomeVisibleAndMarkupStaysWellFormed) {
  struct Case {
    std::string in, oneLine, markup;
  };
  const Case cases[] = {
      {"plain Фильм.avi", "plain Фильм.avi", "plain Фильм.avi"},
      {"a\nb", "a␊b", "a&#10;b"},
      {"a\tb", "a␉b", "a&#9;b"},
      {"a\rb", "a␍b", "a&#13;b"},
      {"\x1b[31mred", "␛[31mred", "␛[31mred"},
      {"nul\x01", "nul␁", "nul␁"},
      {"del\x7f", "del␡", "del&#127;"},
      {"nel\xC2\x85", "nel\xEF\xBF\xBD", "nel&#133;"},
      {"csi\xC2\x9B", "csi\xEF\xBF\xBD", "csi&#155;"},
      {"ls\xE2\x80\xA8", "ls\xEF\xBF\xBD", "ls\xE2\x80\xA8"},
      {"bad\xFF", "bad\xEF\xBF\xBD", "bad\xEF\xBF\xBD"},
      {"cut\xD0", "cut\xEF\xBF\xBD", "cut\xEF\xBF\xBD"},
      {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"nonchar\xEF\xBF\xBF", "nonchar\xEF\xBF\xBF", "nonchar\xEF\xBF\xBD"},
      {"a&<>\"b", "a&<>\"b", "a&amp;&lt;&gt;&quot;b"},
      {"😀日", "😀日", "😀日"},
      // Invisible format characters: shown in lines, kept as references in markup.
      {"rlo\u202Eiva.exe", "rlo\uFFFDiva.exe", "rlo&#8238;iva.exe"},
      {"lri\u2066x\u2069|pdi", "lri\uFFFDx\uFFFD|pdi", "lri&#8294;x&#8297;|pdi"},
      {"zw\u200Bsp\u200C\u200D\u200E\u200F", "zw\uFFFDsp\uFFFD\uFFFD\uFFFD\uFFFD",
       "zw&#8203;sp&#8204;&#8205;&#8206;&#8207;"},
      {"lre\u202A\u202B\u202C\u202D", "lre\uFFFD\uFFFD\uFFFD\uFFFD", "lre&#8234;&#8235;&#8236;&#8237;"},
      {"alm\u061C|bom\uFEFF|wj\u2060", "alm\uFFFD|bom\uFFFD|wj\uFFFD", "alm&#1564;|bom&#65279;|wj&#8288;"},
      {"<\u202E>&", "<\uFFFD>&", "&lt;&#8238;&gt;&amp;"},
      {"\u200A\u2010\u2070", "\u200A\u2010\u2070", "\u200A\u2010\u2070"},  // neighbours stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneLineText(c.in), c.oneLine) << c.in;
    EXPECT_EQ(MarkupText(c.in), c.markup) << c.in;
  }
}

TEST_F(ExportTest, UnrulyNamesKeepOneRecordPerLineAndTheXmlWellFormed) {
  std::vector<const FoundFile*> records;
  for (const std::string& name : kUnruly) {
    records.push_back(MakeFileRecord(pool, "\\\\PC1\\Films\\" + name + ".avi", 150'000'000, 0));
  }
  const std::string m3u = Export(records, EXPORT_M3U);
  EXPECT_EQ(std::count(m3u.begin(), m3u.end(), '\n'), static_cast<long>(records.size() + 1));
  EXPECT_EQ(std::count(m3u.begin(), m3u.end(), '\r'), static_cast<long>(records.size() + 1));
  EXPECT_FALSE(HasControlBytes(m3u, "\r\n"));
  const std::string dsk = Export(records, EXPORT_DSK);
  EXPECT_EQ(std::count(dsk.begin(), dsk.end(), '\n'), static_cast<long>(records.size()));
  EXPECT_EQ(std::count(dsk.begin(), dsk.end(), '\t'), static_cast<long>(records.size() * 2)) << "path, size, time";
  EXPECT_FALSE(HasControlBytes(dsk, "\r\n\t"));
  EXPECT_FALSE(HasControlBytes(Export(records, EXPORT_HTML), "\r\n"));
  const std::string asx = Export(records, EXPORT_ASX);
  EXPECT_FALSE(HasControlBytes(asx, "\r\n"));
  // What an XML parser says of it.
  test::WriteLocalFile(dir / "list.asx", asx);
  test::ProgramOutput parsed = test::RunProgram(
      {"/usr/bin/env", "python3", "-c",
       "import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
       "print(len(d.getElementsByTagName('Entry')))",
       dir / "list.asx"});
  EXPECT_EQ(parsed.exitCode, 0) << "not well-formed XML";
  EXPECT_EQ(parsed.out, std::to_string(records.size()) + "\n");
}

// "rlo" U+202E "iva.exe" is the file "rloexe.avi" to the eye. Markup keeps the character as a
// reference, so the page's link and the play list's entry name the file that exists; the
// line-based lists show a mark in its place, as they do for control characters.
TEST_F(ExportTest, BidiOverridesNeitherVanishNorHide) {
  const FoundFile* r = MakeFileRecord(pool, "\\\\PC1\\Films\\rlo\u202Eiva.exe", 1, 0);
  struct Case {
    int format;
    bool smbLinks;
    std::string expected;
  };
  const Case cases[] = {
      {EXPORT_HTML, false, "<a href=\"\\\\PC1\\Films\\rlo&#8238;iva.exe\">rlo&#8238;iva.exe</a>"},
      {EXPORT_HTML, true, "<a href=\"smb://PC1/Films/rlo%E2%80%AEiva.exe\">rlo&#8238;iva.exe</a>"},
      {EXPORT_ASX, false, "<Ref hRef = \"\\\\PC1\\Films\\rlo&#8238;iva.exe\" />"},
      {EXPORT_M3U, false, "\\\\PC1\\Films\\rlo\uFFFDiva.exe\r\n"},
      {EXPORT_M3U, true, "smb://PC1/Films/rlo%E2%80%AEiva.exe\r\n"},
      {EXPORT_DSK, false, "\\\\PC1\\Films\\rlo\uFFFDiva.exe\t1\t"},
  };
  for (const Case& c : cases) {
    const std::string out = Export({r}, c.format, {.smbLinks = c.smbLinks});
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.format << " " << c.smbLinks << "\n" << out;
    EXPECT_EQ(out.find("\u202E"), std::string::npos) << c.format;
  }
}

TEST_F(ExportTest, FailuresAreTold) {
  auto r = ExportList({}, dir / "no/such/folder/x.htm", EXPORT_HTML);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Cannot save the list as \"" + dir / "no/such/folder/x.htm" +
                           "\": No such file or directory. Nothing was written.");
  r = ExportList({}, dir / "x.txt", 7);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Format not supported");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt")) << "nothing is made for a refused format";
}

// Runs `write` as if the disk held only `bytes` more for us: writes past them fail (EFBIG).
template <class Write>
void WithDiskFullAfter(rlim_t bytes, Write&& write) {
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = bytes;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  write();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The list takes the target's place whole or not at all; what may not be written is never opened.
TEST_F(ExportTest, TheListReplacesItsTargetWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  std::vector<const FoundFile*> records;
  for (int i = 0; i < 20; ++i) records.push_back(MakeFileRecord(pool, "\\\\PC1\\Films\\f" + std::to_string(i) + ".avi", 1, 0));
  const std::string list = *ExportText(records, EXPORT_HTML);
  const mode_t umask = ::umask(0);
  ::umask(umask);
  enum class Then { Written, Kept, Refused };
  struct Case {
    std::string what;
    std::function<void(const std::string& target)> make;  // what is at the target before
    int format;
    rlim_t diskLeft;  // 0: no limit
    Then then;
    std::string message;  // the reason the message gives, when refused or kept
  };
  const std::string old = "the old list";
  auto existing = [&](mode_t mode) {
    return [&, mode](const std::string& t) {
      test::WriteLocalFile(t, old);
      ::chmod(t.c_str(), mode);
    };
  };
  const Case cases[] = {
      {"nothing there", [](const std::string&) {}, EXPORT_HTML, 0, Then::Written, ""},
      {"a private file", existing(0600), EXPORT_HTML, 0, Then::Written, ""},
      {"a file, a refused format", existing(0644), 9, 0, Then::Kept, "Format not supported"},
      {"a file, a full disk", existing(0644), EXPORT_HTML, 100, Then::Kept, "File too large"},
      {"nothing there, a full disk", [](const std::string&) {}, EXPORT_HTML, 100, Then::Kept, "File too large"},
      {"a folder", [](const std::string& t) { fs::create_directory(t); }, EXPORT_HTML, 0, Then::Refused, "it is a folder"},
      {"a pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }, EXPORT_HTML, 0, Then::Refused,
       "it is not a regular file (a pipe, a device or a socket)"},
      {"a link to a file", [&](const std::string& t) { test::WriteLocalFile(dir / "elsewhere", old); fs::create_symlink(dir / "elsewhere", t); },
       EXPORT_HTML, 0, Then::Written, ""},
      {"a link to a pipe", [&](const std::string& t) { ASSERT_EQ(::mkfifo((dir / "elsewhere").c_str(), 0600), 0); fs::create_symlink(dir / "elsewhere", t); },
       EXPORT_HTML, 0, Then::Written, ""},
      {"a link to nothing", [&](const std::string& t) { fs::create_symlink(dir / "elsewhere", t); }, EXPORT_HTML, 0, Then::Written, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    const std::string target = folder / "list.htm";
    const std::string elsewhere = dir / "elsewhere";
    fs::remove(elsewhere);
    c.make(target);
    const fs::file_status before = fs::symlink_status(target);
    const fs::file_type elsewhereBefore = fs::symlink_status(elsewhere).type();
    const std::string elsewhereBytes = elsewhereBefore == fs::file_type::regular ? ReadLocalFile(elsewhere) : "";
    ExportResult r;
    if (c.diskLeft != 0) {
      WithDiskFullAfter(c.diskLeft, [&] { r = ExportList(records, target, c.format); });
    } else {
      r = ExportList(records, target, c.format);
    }
    EXPECT_EQ(r.ok, c.then == Then::Written) << r.message;
    if (c.then == Then::Written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "a link is replaced itself";
      EXPECT_EQ(ReadLocalFile(target), list);
      const mode_t mode = static_cast<mode_t>(fs::status(target).permissions());
      EXPECT_EQ(mode, c.what == "a private file" ? 0600 : 0666 & ~umask);
      // Nothing was written through the link.
      EXPECT_EQ(fs::symlink_status(elsewhere).type(), elsewhereBefore);
      if (elsewhereBefore == fs::file_type::regular) EXPECT_EQ(ReadLocalFile(elsewhere), elsewhereBytes);
    } else {
      EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
      if (c.format == EXPORT_HTML) EXPECT_TRUE(r.message.ends_with("Nothing was written.")) << r.message;
      EXPECT_EQ(fs::symlink_status(target).type(), before.type());
      if (before.type() == fs::file_type::regular) EXPECT_EQ(ReadLocalFile(target), old);
    }
    // Nothing half-written beside it.
    const std::vector<std::string> left = NamesIn(folder.path());
    EXPECT_EQ(left, before.type() == fs::file_type::not_found && c.then != Then::Written
                        ? std::vector<std::string>{}
                        : std::vector<std::string>{"list.htm"});
  }
  // A device is looked at only, never opened.
  EXPECT_EQ(ListTargetProblem("/dev/null"), "it is not a regular file (a pipe, a device or a socket)");
  EXPECT_EQ(ListTargetProblem(dir / "folder/"), "it names a folder, not a file");
}

TEST(ExportDialogLogic, FilterInitialTypeAndRenaming) {
  const ExportFilter f = BuildExportFilter(kExportTypes);
  ASSERT_EQ(f.entries.size(), 4u);
  EXPECT_EQ(f.patterns[1], "*.m3u");
  EXPECT_EQ(f.extensions, (std::vector<std::string>{".htm", ".m3u", ".asx", ".dsk"}));
  EXPECT_EQ(InitialExportFormat(kExportDefaultName, f), 1);
  EXPECT_EQ(InitialExportFormat("list.asx", f), 3);
  EXPECT_EQ(InitialExportFormat("list.ASX", f), 1) << "case counts";
  EXPECT_EQ(InitialExportName("", f), "*.htm");
  const std::string m3u = "WinAmp Play List (*.m3u)";
  EXPECT_EQ(RenameForType("filelist.htm", m3u), "filelist.m3u");
  EXPECT_EQ(RenameForType("my.list.htm", m3u), "my.m3u");
  EXPECT_EQ(RenameForType("", m3u), "*.m3u");
  EXPECT_EQ(RenameForType("noext", m3u), "noext.m3u");
}

}  // namespace
}  // namespace lan::lanorama
