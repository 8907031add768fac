#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/text/Collator.h"
#include "common/text/Text.h"

namespace lan {
namespace {

TEST(Text, LowerCasesLatinAndCyrillic) {
  const std::pair<std::string, std::string> cases[] = {
      {"МУЗЫКА", "музыка"},           {"MOVIE.AVI", "movie.avi"},
      {"\\Фильмы\\", "\\фильмы\\"},   {"ЁЖИК в Тумане", "ёжик в тумане"},
      {"", ""},                        {"already lower 123", "already lower 123"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ToLowerUtf8(in), out) << in;
}

TEST(Text, Windows1251RoundTripAndReferences) {
  // "Фильм" in windows-1251.
  const std::string cp1251 = "\xD4\xE8\xEB\xFC\xEC";
  EXPECT_EQ(DecodeWindows1251(cp1251), "Фильм");
  EXPECT_EQ(EncodeWindows1251("Фильм"), cp1251);
  EXPECT_EQ(EncodeWindows1251("Abc №1"), "Abc \xB9" "1");

  // Every byte decodes to something that encodes back to the same byte (0x98 is unassigned).
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(EncodeWindows1251(DecodeWindows1251(one)), one) << b;
  }

  // Characters outside the code page: '?' or a numeric reference.
  EXPECT_EQ(EncodeWindows1251("a日b"), "a?b");
  EXPECT_EQ(EncodeWindows1251("a日b", Unmappable::NumericReferences), "a&#26085;b");
  EXPECT_EQ(EncodeWindows1251("Ж😀", Unmappable::NumericReferences), "\xC6&#128512;");
  // Invisible format characters are not dropped, which would make the text name another file.
  const std::string rlo = "rlo\u202Eiva.exe";
  EXPECT_EQ(EncodeWindows1251(rlo, Unmappable::NumericReferences), "rlo&#8238;iva.exe");
  EXPECT_EQ(EncodeWindows1251(rlo), "rlo?iva.exe");
  EXPECT_EQ(EncodeWindows1251("\uFEFFa\u200Bb\u2066c\u2069", Unmappable::NumericReferences),
            "&#65279;a&#8203;b&#8294;c&#8297;");
}

// A log keeps its own line breaks and tabs; what would hide or reorder a name shows.
TEST(Text, LogTextKeepsLineBreaksAndShowsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"copy \\\\h\\s\\a.avi\r\n\tdone\r\n", "copy \\\\h\\s\\a.avi\r\n\tdone\r\n"},
      {"rlo\u202Eiva.exe\r\n", "rlo\uFFFDiva.exe\r\n"},
      {"esc\x1b]0;title\x07", "esc␛]0;title␇"},
      {"nel\xC2\x85|ls\u2028|zw\u200D|bad\xFF", "nel\uFFFD|ls\uFFFD|zw\uFFFD|bad\uFFFD"},
      {"Фильм 😀.avi", "Фильм 😀.avi"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LogText(in), out) << in;
}

TEST(Collator, OptionsDecideWhatCounts) {
  struct Case {
    CollatorOptions options;
    std::string a, b;
    int expect;
  };
  const Case cases[] = {
      {{.ignoreCase = false, .ignoreSymbols = true}, "_Matrix.avi", "Matrix.avi", 0},
      {{.ignoreCase = false, .ignoreSymbols = false}, "_Matrix.avi", "Matrix.avi", -1},
      {{.ignoreCase = true, .ignoreSymbols = false}, "a", "A", 0},
      {{.ignoreCase = false, .ignoreSymbols = false}, "a", "A", -1},
      {{.ignoreCase = true, .ignoreSymbols = true}, "The-Matrix", "the matrix", 0},
      {{.ignoreCase = true, .ignoreSymbols = false}, "apple", "Banana", -1},
      {{.ignoreCase = true, .ignoreSymbols = false}, "Яблоко", "арбуз", 1},
      {{.ignoreCase = true, .ignoreSymbols = false}, "file2", "file10", 1},
  };
  for (const Case& c : cases) {
    Collator coll(c.options, "en_US");
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(coll.Compare(c.a, c.b), c.expect);
    EXPECT_EQ(coll.Compare(c.b, c.a), -c.expect);
    std::string ka = coll.SortKey(c.a), kb = coll.SortKey(c.b);
    EXPECT_EQ((ka < kb) ? -1 : (kb < ka ? 1 : 0), c.expect) << "sort keys order as Compare";
  }
}

TEST(Collator, IgnoringSymbolsIgnoresEverySymbolInEveryLocale) {
  // Punctuation, maths and modifier symbols, currency signs, blanks: none of them counts.
  const std::vector<std::string> marks = {"$", "+", "<", "=", ">", "^", "`", "|", "~", "_", "-", "!", "#",
                                          "%", "&", "*", "@", "\\", "/", "§", "©", "°", "€", "£",
                                          "«", "»", " ", "(", "["};
  for (const std::string locale : {"", "en_US", "ru_RU", "de_DE", "uk_UA", "sv_SE"}) {
    Collator coll({.ignoreCase = true, .ignoreSymbols = true}, locale);
    for (const std::string& m : marks) {
      SCOPED_TRACE(locale + " " + m);
      EXPECT_EQ(coll.Compare(m + "Matrix.avi", "Matrix.avi"), 0);
      EXPECT_EQ(coll.Compare("Mat" + m + m + "rix.avi", "matrix.avi"), 0);
      EXPECT_GT(coll.Compare(m + "Zorro.avi", "Alien.avi"), 0) << "a leading mark does not sort first";
      EXPECT_EQ(coll.SortKey(m + "Фильм"), coll.SortKey("фильм"));
    }
    EXPECT_NE(coll.Compare("Film 2.avi", "Film 3.avi"), 0) << "digits still count";
  }
}

TEST(Collator, LatinComesBeforeCyrillicInEveryLocale) {
  for (const std::string locale : {"", "en_US", "ru_RU", "uk_UA", "be_BY", "bg_BG", "sr_RS", "kk_KZ", "de_DE"}) {
    for (const CollatorOptions options : {CollatorOptions{}, CollatorOptions{.ignoreCase = true},
                                          CollatorOptions{.ignoreCase = true, .ignoreSymbols = true}}) {
      Collator coll(options, locale);
      SCOPED_TRACE(locale);
      EXPECT_LT(coll.Compare("Zorro.avi", "Абырвалг.avi"), 0);
      EXPECT_LT(coll.Compare("zz", "а"), 0);
      EXPECT_LT(coll.SortKey("Zorro"), coll.SortKey("Аэлита"));
      EXPECT_LT(coll.Compare("Аэлита", "Ёлки"), 0) << "Cyrillic keeps its own order";
      EXPECT_LT(coll.Compare("1999", "Alien"), 0) << "digits before letters";
    }
  }
}

TEST(Collator, GivesTheSameAnswersOnManyThreads) {
  Collator coll({.ignoreCase = true, .ignoreSymbols = true});
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (coll.Compare("_Фильм " + std::to_string(i), "фильм" + std::to_string(i)) != 0) ++wrong;
        if (coll.Compare("a" + std::to_string(i), "b") >= 0) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace lan
