#include <gtest/gtest.h>

#include "lanorama/engine/Scheme.h"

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

}  // namespace
}  // namespace lan::lanorama
