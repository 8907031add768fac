#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/net/FolderNetwork.h"
#include "common/settings/IniSettingsFile.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Scheme.h"
#include "lanorama/engine/UserSchemes.h"
#include "tests/lanorama/RecordingObserver.h"
#include "tests/support/HangingNetwork.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::lanorama {
namespace {

ActiveScheme Select(const std::string& name) {
  static const SchemeTable table = BuildDefaultSchemes();
  auto slot = FindSchemeSlot(table, name);
  EXPECT_TRUE(slot.has_value()) << name;
  return ActiveScheme(*table[slot.value_or(0)], slot.value_or(0));
}

TEST(Schemes, BuiltInTableAsShipped) {
  const SchemeTable t = BuildDefaultSchemes();
  const char* names[] = {"All Sharing", "Film", "Music", "Clip", "Install Sharing", "Game Sharing",
                         "Book Sharing"};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(t[i]) << i;
    EXPECT_EQ(t[i]->name, names[i]);
  }
  for (int i = 7; i < kSchemeSlots; ++i) EXPECT_FALSE(t[i]) << i;
  EXPECT_EQ(t[3]->flags, 0x1C8u);
  EXPECT_EQ(t[2]->defaultSortColumn, 1);
  EXPECT_EQ(Select("Film").shareWords().size(), 11u);
  EXPECT_EQ(Select("Film").shareWords()[9], "мульт");
  EXPECT_EQ(Select("Film").shareWords()[10], "kino\\");
  EXPECT_FALSE(FindSchemeSlot(t, "film").has_value()) << "names match exactly";
}

TEST(Schemes, ShareFitting) {
  struct Case {
    const char* scheme;
    const char* share;
    bool fits;
  };
  const Case cases[] = {
      {"Film", "Films", true},        {"Film", "MyKino", true},      {"Film", "Kinoteka", false},
      {"Film", "Video", true},        {"Film", "Install", false},    {"Film", "ФИЛЬМЫ", true},
      {"Music", "MP3", true},         {"Music", "МУЗЫКА", true},     {"Music", "Docs", false},
      {"Install Sharing", "Reset", true}, {"Book Sharing", "Library", true},
      {"Book Sharing", "Docs", true}, {"All Sharing", "printer$", true}, {"All Sharing", "x", true},
      {"Game Sharing", "CD-ROM", true}, {"Clip", "Клипы", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Select(c.scheme).ShareFits(c.share), c.fits) << c.scheme << " / " << c.share;
  }
}

TEST(Schemes, FileFittingByExtensionAndSize) {
  struct Case {
    const char* scheme;
    const char* name;
    uint64_t size;
    bool fits;
  };
  const Case cases[] = {
      {"Film", "movie.AVI", 200'000'000, true},
      {"Film", "archive.tar.avi", 200'000'000, true},
      {"Film", ".avi", 200'000'000, true},
      {"Film", "avi", 200'000'000, false},
      {"Film", "movie.mkv", 200'000'000, false},
      {"Film", "movie.avi", 100'000'000, false},
      {"Film", "movie.avi", 100'000'001, true},
      {"Film", "huge.avi", 5'000'000'000, true},
      {"Clip", "c.mpg", 5'600'000, false},
      {"Clip", "c.mpg", 5'600'001, true},
      {"Clip", "c.mpg", 89'999'999, true},
      {"Clip", "c.mpg", 90'000'000, false},
      {"Clip", "c.mpg", 4'300'000'000, false},
      {"Music", "song.MP3", 4'300'000'000, true},
      {"Music", "song.ogg", 1'000'000, false},
      {"All Sharing", "movie.avi", 200'000'000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Select(c.scheme).FileFits(c.name, c.size), c.fits) << c.scheme << " / " << c.name << " / " << c.size;
  }
}

// The user's schemes: what the Options fields give, what the settings keep, what the table holds.

std::vector<std::string> BuiltInNames() {
  std::vector<std::string> names;
  for (const auto& s : BuildDefaultSchemes()) {
    if (s) names.push_back(s->name);
  }
  return names;
}

std::vector<std::string> NamesOf(const std::vector<Scheme>& schemes) {
  std::vector<std::string> names;
  for (const Scheme& s : schemes) names.push_back(s.name);
  return names;
}

TEST(UserSchemes, ShippedDefaults) {
  const std::vector<Scheme> d = DefaultUserSchemes();
  ASSERT_EQ(NamesOf(d), (std::vector<std::string>{"Video", "Audio", "Books", "Disc Images"}));
  EXPECT_EQ(d[0].extensions, "mkv\tmp4\tm4v\tavi\twebm\tmov\tts\twmv\t");
  EXPECT_EQ(d[1].extensions, "flac\tmp3\tm4a\topus\togg\twav\tape\t");
  EXPECT_EQ(d[2].extensions, "epub\tfb2\tpdf\tdjvu\tmobi\t");
  EXPECT_EQ(d[3].extensions, "iso\timg\tmdf\tnrg\t");
  EXPECT_EQ(d[1].defaultSortColumn, 1) << "Audio starts by Last Folder, as Music";
  for (const Scheme& s : d) {
    EXPECT_EQ(s.listKind, LIST_FILES);
    const ActiveScheme active(s, kFirstUserSlot);
    EXPECT_TRUE(active.ShareFits("Anything at all")) << s.name << ": every share is walked";
    EXPECT_TRUE(active.ShareFits("printer$")) << s.name;
  }
  const ActiveScheme video(d[0], kFirstUserSlot);
  EXPECT_TRUE(video.FileFits("Dune.2021.MKV", 5'000'000'000));
  EXPECT_FALSE(video.FileFits("index.ts", 4'000)) << "a TypeScript source is no video";
  EXPECT_TRUE(ActiveScheme(d[3], 10).FileFits("disc.iso", 700'000'000));
  EXPECT_FALSE(ActiveScheme(d[2], 9).FileFits("song.mp3", 5'000'000));
}

TEST(UserSchemes, FieldsMakeAFileScheme) {
  struct Case {
    UserSchemeFields fields;
    std::string keywords, extensions;
    uint32_t flags;
    uint64_t minSize, maxSize;
  };
  const Case cases[] = {
      {{"Sitcoms", "serial, sitcom tv\\", ".mkv *.AVI, mp4 mkv", "", "", 0},
       "serial\tsitcom\ttv\\\t", "mkv\tAVI\tmp4\t", 0x108, 0, 0},
      {{"  Сериалы  ", "", "mkv", "700 MB", "4.7 GB", 2}, "\\\t", "mkv\t", 0x1C8, 700'000'000, 4'700'000'000},
      {{"Floppies", "", "img", "0", "1.44 MiB", 1}, "\\\t", "img\t", 0x188, 0, 1'509'949},
      {{"Huge", "", "vob", "100 GiB", "", 3}, "\\\t", "vob\t", 0x148, 100ull << 30, 0},
  };
  for (const Case& c : cases) {
    const ParsedScheme parsed = ParseUserScheme(c.fields, BuiltInNames());
    ASSERT_TRUE(parsed.scheme) << c.fields.name << ": " << parsed.refusal.message;
    const Scheme& s = *parsed.scheme;
    EXPECT_EQ(s.listKind, LIST_FILES);
    EXPECT_EQ(s.shareKeywords, c.keywords) << c.fields.name;
    EXPECT_EQ(s.extensions, c.extensions) << c.fields.name;
    EXPECT_EQ(s.flags, c.flags) << c.fields.name;
    EXPECT_EQ(s.minSize, c.minSize) << c.fields.name;
    EXPECT_EQ(s.maxSize, c.maxSize) << c.fields.name;
    EXPECT_EQ(s.defaultSortColumn, c.fields.sortColumn);
    // What the edit form shows parses to the same scheme.
    const ParsedScheme again = ParseUserScheme(FieldsOf(s), BuiltInNames());
    ASSERT_TRUE(again.scheme) << again.refusal.message;
    EXPECT_EQ(again.scheme->shareKeywords, s.shareKeywords);
    EXPECT_EQ(again.scheme->extensions, s.extensions);
    EXPECT_EQ(again.scheme->flags, s.flags);
    EXPECT_EQ(again.scheme->minSize, s.minSize);
    EXPECT_EQ(again.scheme->maxSize, s.maxSize);
  }
  EXPECT_EQ(ParseUserScheme(cases[1].fields, {}).scheme->name, "Сериалы");
  EXPECT_EQ(FieldsOf(*ParseUserScheme(cases[1].fields, {}).scheme).shareKeywords, "") << "every share shows as none";
}

TEST(UserSchemes, BadFieldsAreRefusedAtTheirField) {
  struct Case {
    UserSchemeFields fields;
    SchemeField field;
    std::string message;
  };
  const UserSchemeFields ok{"Mine", "", "mkv", "", "", 0};
  auto with = [&](auto change) {
    UserSchemeFields f = ok;
    change(f);
    return f;
  };
  const Case cases[] = {
      {with([](auto& f) { f.name = "  "; }), SchemeField::Name, "Type a name"},
      {with([](auto& f) { f.name = "a\tb"; }), SchemeField::Name, "tabs"},
      {with([](auto& f) { f.name = "line\nbreak"; }), SchemeField::Name, "line breaks"},
      {with([](auto& f) { f.name = "rlo\u202Eiva"; }), SchemeField::Name, "invisible"},
      {with([](auto& f) { f.name = "bad\xFFutf8"; }), SchemeField::Name, "control"},
      {with([](auto& f) { f.name = std::string(64, 'x'); }), SchemeField::Name, "at most 63"},
      {with([](auto& f) { f.name = "FILM"; }), SchemeField::Name, "already a scheme named \"Film\""},
      {with([](auto& f) { f.name = "all sharing"; }), SchemeField::Name, "already"},
      {with([](auto& f) { f.shareKeywords = "ok bad\x01word"; }), SchemeField::ShareKeywords, "\"bad\u2401word\" cannot be a keyword"},
      {with([](auto& f) { f.shareKeywords = std::string(1100, 'k'); }), SchemeField::ShareKeywords, "too long"},
      {with([](auto& f) { f.extensions = ""; }), SchemeField::Extensions, "at least one extension"},
      {with([](auto& f) { f.extensions = " , "; }), SchemeField::Extensions, "at least one extension"},
      {with([](auto& f) { f.extensions = "mkv tar.gz"; }), SchemeField::Extensions, "\"tar.gz\" cannot match"},
      {with([](auto& f) { f.extensions = "*."; }), SchemeField::Extensions, "names no extension"},
      {with([](auto& f) { f.extensions = "a/b"; }), SchemeField::Extensions, "\"a/b\" is not an extension"},
      {with([](auto& f) { f.extensions = "*"; }), SchemeField::Extensions, "is not an extension"},
      {with([](auto& f) { f.extensions = std::string(600, 'e') + " " + std::string(600, 'f'); }), SchemeField::Extensions, "too long"},
      {with([](auto& f) { f.minSize = "12 parsecs"; }), SchemeField::MinSize, "\"12 parsecs\" is not a size"},
      {with([](auto& f) { f.minSize = "-5"; }), SchemeField::MinSize, "not a size"},
      {with([](auto& f) { f.maxSize = "99999999999 TB"; }), SchemeField::MaxSize, "not a size"},
      {with([](auto& f) { f.minSize = "5 MB", f.maxSize = "2 MB"; }), SchemeField::MaxSize, "larger than 5 MB and smaller than 2 MB"},
      {with([](auto& f) { f.minSize = "1 GB", f.maxSize = "1000 MB"; }), SchemeField::MaxSize, "No file"},
      {with([](auto& f) { f.sortColumn = 4; }), SchemeField::SortColumn, "no column"},
  };
  for (const Case& c : cases) {
    const ParsedScheme parsed = ParseUserScheme(c.fields, BuiltInNames());
    ASSERT_FALSE(parsed.scheme) << c.message;
    EXPECT_EQ(parsed.refusal.field, c.field) << c.message;
    EXPECT_NE(parsed.refusal.message.find(c.message), std::string::npos) << parsed.refusal.message;
  }
  EXPECT_TRUE(ParseUserScheme(with([](auto& f) { f.name = std::string(63, 'x'); }), BuiltInNames()).scheme);
  EXPECT_TRUE(ParseUserScheme(with([](auto& f) { f.name = "Ё" + std::string(62, 'x'); }), BuiltInNames()).scheme)
      << "characters are counted, not bytes";
}

TEST(UserSchemes, SizesAsTyped) {
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"", 0},           {"0", 0},           {"  1234 ", 1234},       {"1KB", 1'000},      {"1 kib", 1'024},
      {"1.5 GB", 1'500'000'000}, {"700M", 700'000'000}, {"2 TiB", 2ull << 40}, {"12 b", 12},
      {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt}, {"17000 PB", std::nullopt},
      {"1,5 GB", std::nullopt}, {"GB", std::nullopt}, {".", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseSize(text), bytes) << text;
  for (uint64_t n : std::initializer_list<uint64_t>{0, 1, 999, 1000, 1024, 1536, 100'000'000, 4'700'000'000,
                                                    1ull << 40, UINT64_MAX}) {
    EXPECT_EQ(ParseSize(FormatSize(n)), n) << FormatSize(n);
  }
  EXPECT_EQ(FormatSize(100'000'000), "100 MB");
  EXPECT_EQ(FormatSize(1ull << 30), "1 GiB");
  EXPECT_EQ(FormatSize(1'234'567), "1234567");
}

TEST(UserSchemes, KeptInTheSettings) {
  MemorySettingsStore store;
  EXPECT_EQ(NamesOf(ReadUserSchemes(store)), NamesOf(DefaultUserSchemes())) << "never saved: the defaults";

  std::vector<Scheme> mine = {*ParseUserScheme({"Сериалы", "serial сериал", "mkv avi", "100 MB", "8 GB", 1}, {}).scheme,
                              DefaultUserSchemes()[3]};
  ASSERT_TRUE(WriteUserSchemes(store, mine));
  const std::vector<Scheme> back = ReadUserSchemes(store);
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, mine[i].name);
    EXPECT_EQ(back[i].shareKeywords, mine[i].shareKeywords);
    EXPECT_EQ(back[i].extensions, mine[i].extensions);
    EXPECT_EQ(back[i].flags, mine[i].flags);
    EXPECT_EQ(back[i].minSize, mine[i].minSize);
    EXPECT_EQ(back[i].maxSize, mine[i].maxSize);
    EXPECT_EQ(back[i].defaultSortColumn, mine[i].defaultSortColumn);
  }
  EXPECT_EQ(store.ReadString(std::string(kSchemesKey) + "\\2", "ShareKeywords"), "") << "every share, stored as none";

  ASSERT_TRUE(WriteUserSchemes(store, {mine[1]}));
  EXPECT_EQ(NamesOf(ReadUserSchemes(store)), std::vector<std::string>{"Disc Images"});
  EXPECT_EQ(store.ReadString(std::string(kSchemesKey) + "\\2", "Name"), "") << "the dropped entry keeps no name";
  ASSERT_TRUE(store.WriteDword(kSchemesKey, "Count", 2));
  EXPECT_EQ(ReadUserSchemes(store).size(), 1u) << "a count raised by hand brings nothing back";

  ASSERT_TRUE(WriteUserSchemes(store, {}));
  EXPECT_TRUE(ReadUserSchemes(store).empty()) << "an emptied list stays empty";

  store.SetFailing(true);
  EXPECT_FALSE(WriteUserSchemes(store, mine));
}

// Lines "name=value" of one stored entry, as the window's file has them under [Software].
std::string EntryLines(int index, const std::string& lines) {
  std::string out;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t end = std::min(lines.find('\n', start), lines.size());
    out += "QV\\Lanorama\\Schemes\\" + std::to_string(index) + "\\" + lines.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

// A file edited by hand (or damaged): each spoiled entry is skipped, the others stay.
TEST(UserSchemes, HandEditedFileLosesOnlyTheSpoiledEntries) {
  const std::string head = "[Software]\nQV\\Lanorama\\Schemes\\Count=99\n";
  struct Case {
    const char* entry;  // the lines of entry 1, after its key prefix
    bool kept;
  };
  const Case cases[] = {
      {"Name=Good\nExtensions=mkv\\t", true},
      {"Name=Loose words\nExtensions=\"mkv, avi mp4\"", true},  // separators other than tabs
      {"Name=No tab at the end\nExtensions=mkv", true},
      {"Name=  Padded  \nExtensions=mkv\\t", true},
      {"Name=Sized\nExtensions=mkv\\t\nMinSize=1000\nMaxSize=\"2 GB\"\nSortColumn=3", true},
      {"Extensions=mkv\\t", false},
      {"Name=\nExtensions=mkv\\t", false},
      {"Name=Tab\\tName\nExtensions=mkv\\t", false},
      {"Name=Bell\\a\nExtensions=mkv\\t", false},
      {"Name=film\nExtensions=mkv\\t", false},
      {"Name=No extensions", false},
      {"Name=Dotted\nExtensions=tar.gz\\t", false},
      {"Name=Sizes crossed\nExtensions=mkv\\t\nMinSize=5000\nMaxSize=4000", false},
      {"Name=Size text\nExtensions=mkv\\t\nMinSize=lots", false},
      {"Name=Negative\nExtensions=mkv\\t\nMaxSize=-1", false},
      {"Name=Column\nExtensions=mkv\\t\nSortColumn=4", false},
      {"Name=Column text\nExtensions=mkv\\t\nSortColumn=first", false},
      {"Name=Bytes\nExtensions=@ByteArray(mkv\\t)", false},
  };
  for (const Case& c : cases) {
    const std::string text = head + EntryLines(1, c.entry) + EntryLines(2, "Name=After\nExtensions=iso\\t");
    const std::vector<Scheme> read = ReadUserSchemes(IniSettingsFile::Parse(text));
    ASSERT_EQ(read.size(), c.kept ? 2u : 1u) << c.entry;
    EXPECT_EQ(read.back().name, "After") << c.entry;
  }
  // Two entries of one name: the first stays.
  const std::string twice = head + EntryLines(1, "Name=Same\nExtensions=a\\t") + EntryLines(3, "Name=SAME\nExtensions=b\\t");
  const std::vector<Scheme> one = ReadUserSchemes(IniSettingsFile::Parse(twice));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].extensions, "a\t");
  // A count that is no number reads as never saved.
  EXPECT_EQ(ReadUserSchemes(IniSettingsFile::Parse("[Software]\nQV\\Lanorama\\Schemes\\Count=many\n")).size(), 4u);
  // No more than the free slots, however many are stored.
  std::string many = head;
  for (int i = 1; i <= 20; ++i) many += EntryLines(i, "Name=S" + std::to_string(i) + "\nExtensions=x\\t");
  EXPECT_EQ(ReadUserSchemes(IniSettingsFile::Parse(many)).size(), size_t(kMaxUserSchemes));
}

TEST(UserSchemes, TheDocumentTakesThemBetweenSearches) {
  test::TempDir root;
  test::WriteLocalFile(root / "PC1/Anything/film.mkv", "");
  ASSERT_EQ(::truncate((root / "PC1/Anything/film.mkv").c_str(), 2'000'000), 0);
  test::WriteLocalFile(root / "PC1/Anything/app.ts", "export {}");
  auto network = std::make_shared<test::HangingNetwork>(root.path(), test::HangingNetwork::HangIn::ShareListing);
  RecordingObserver observer;
  CLanoramaDoc doc(network, observer);

  std::vector<Scheme> nine;
  for (int i = 0; i < kMaxUserSchemes; ++i) {
    nine.push_back(*ParseUserScheme({"S" + std::to_string(i), "", "x", "", "", 0}, {}).scheme);
  }
  ASSERT_TRUE(doc.SetUserSchemes(nine));
  for (int slot = 0; slot < kSchemeSlots; ++slot) ASSERT_TRUE(doc.schemes()[slot]) << slot;
  nine.push_back(nine[0]);
  EXPECT_FALSE(doc.SetUserSchemes(nine)) << "ten do not fit";
  EXPECT_EQ(doc.schemes()[15]->name, "S8");

  ASSERT_TRUE(doc.SetUserSchemes(DefaultUserSchemes()));
  EXPECT_EQ(doc.schemes()[0]->name, "All Sharing");
  EXPECT_EQ(doc.schemes()[7]->name, "Video");
  EXPECT_EQ(doc.schemes()[10]->name, "Disc Images");
  for (int slot = 11; slot < kSchemeSlots; ++slot) EXPECT_FALSE(doc.schemes()[slot]) << slot;

  const std::optional<int> video = FindSchemeSlot(doc.schemes(), "Video");
  ASSERT_EQ(video, 7);
  ASSERT_TRUE(doc.SelectScheme(*video));
  doc.RebuildColumns();
  ASSERT_TRUE(doc.StartSearch());
  while (!network->hanging()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(doc.SetUserSchemes({})) << "not while a search runs";
  network->Release();
  doc.WaitForSearch();
  std::vector<std::string> found;
  doc.store().Read([&](const std::vector<FoundFile*>& index) {
    for (const FoundFile* f : index) found.push_back(f->path());
  });
  EXPECT_EQ(found, std::vector<std::string>{"\\\\PC1\\Anything\\film.mkv"});
  EXPECT_EQ(doc.schemes()[7]->name, "Video");

  ASSERT_TRUE(doc.SetUserSchemes({}));
  EXPECT_FALSE(FindSchemeSlot(doc.schemes(), "Video"));
  EXPECT_EQ(doc.scheme().scheme().name, "Video") << "the scheme in force stays until the next selection";
}

// lanorama-cli takes the schemes from the window's settings file, or the defaults without one.
TEST(UserSchemes, TheConsoleSearchesWithTheWindowsSchemes) {
  test::TempDir net, config;
  for (const auto& [path, size] : std::vector<std::pair<std::string, off_t>>{
           {"PC1/Stuff/a.mkv", 2'000'000}, {"PC1/Stuff/b.epub", 300'000}, {"PC1/Stuff/c.ts", 4'000},
           {"PC2/Video/d.avi", 200'000'000}}) {
    test::WriteLocalFile(net / path, "");
    ASSERT_EQ(::truncate((net / path).c_str(), size), 0);
  }
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string before = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  auto names = [&](const std::string& scheme, int exitCode = 0) {
    const test::ProgramOutput r = test::RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", scheme});
    EXPECT_EQ(r.exitCode, exitCode) << scheme;
    std::vector<std::string> first;
    for (const std::string& line : test::Lines(r.out)) first.push_back(line.substr(0, line.find('\t')));
    return first;
  };
  EXPECT_EQ(names("Video"), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(names("Books"), std::vector<std::string>{"b"});

  // The file as the window's settings write it (and a hand may change it).
  test::WriteLocalFile(config / "QV/Lanorama.conf",
                       "[Software]\n"
                       "QV\\Lanorama\\Schemes\\Count=2\n"
                       "QV\\Lanorama\\Schemes\\1\\Name=\"Ebooks, films & more\"\n"
                       "QV\\Lanorama\\Schemes\\1\\ShareKeywords=stuff\\t\n"
                       "QV\\Lanorama\\Schemes\\1\\Extensions=epub\\tmkv\\tavi\\t\n"
                       "QV\\Lanorama\\Schemes\\1\\MaxSize=100000000\n"
                       "QV\\Lanorama\\Schemes\\2\\Name=\\x442\\x435\\x441\\x442\n"
                       "QV\\Lanorama\\Schemes\\2\\Extensions=ts\\t\n"
                       "QV\\Lanorama\\Schemes\\2\\SortColumn=2\n");
  EXPECT_EQ(names("Ebooks, films & more"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(names("тест"), std::vector<std::string>{"c"});
  EXPECT_TRUE(names("Video", 1).empty()) << "the stored list replaces the defaults";
  EXPECT_EQ(names("Film"), std::vector<std::string>{"d"}) << "the built-in ones stay";

  if (saved) ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lan::lanorama
