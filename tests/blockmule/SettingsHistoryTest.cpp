#include <gtest/gtest.h>

#include "blockmule/engine/CopierSettings.h"
#include "common/settings/MemorySettingsStore.h"

namespace lan::blockmule {
namespace {

using V = std::vector<std::string>;

TEST(PathHistory, StoredTextsAndTheListsTheyGive) {
  const std::pair<std::string, V> cases[] = {
      {"\n\n\n", V{}},
      {"A\nB\n\n\n\n", V{"B", "A"}},  // stored oldest first: B shows above A
      {"only\n\n\n\n", V{"only"}},
      {"A\nB", V{"B", "A"}},          // the end of the data ends it too
      {"", V{}},
      {"A\n\nB\n", V{"A"}},           // a doubled newline ends the list
  };
  for (const auto& [stored, list] : cases) EXPECT_EQ(PathHistory::Parse(stored).entries(), list) << stored;
  EXPECT_EQ(PathHistory::Parse("A\nB\n\n\n\n").Stored(), "A\nB\n\n\n\n") << "round trip";
  EXPECT_EQ(PathHistory().Stored(), "\n\n\n");
}

TEST(PathHistory, UpdateRule) {
  PathHistory h;
  h.Use("C:\\Films\\a.avi");
  h.Use("D:\\b.avi");
  h.Use("c:\\FILMS\\A.AVI");  // equal but for case: replaces, goes on top
  EXPECT_EQ(h.entries(), (V{"c:\\FILMS\\A.AVI", "D:\\b.avi"}));
  h.Use("");
  EXPECT_EQ(h.entries().size(), 2u) << "an empty path leaves the list alone";
  for (int i = 0; i < 15; ++i) h.Use("/p" + std::to_string(i));
  EXPECT_EQ(h.entries().size(), 14u);
  EXPECT_EQ(h.entries().front(), "/p14");
  EXPECT_EQ(h.entries().back(), "/p1") << "the oldest went with the 15th";
  const std::string stored = h.Stored();
  EXPECT_EQ(stored.substr(0, 4), "/p1\n");
  EXPECT_EQ(stored.substr(stored.size() - 8), "/p14\n\n\n\n");
  EXPECT_EQ(PathHistory::Parse(stored).entries(), h.entries());
  const std::string longPath(900, 'x');  // longer than the 500 characters the box allows
  h.Use(longPath);
  EXPECT_EQ(PathHistory::Parse(h.Stored()).entries().front(), longPath) << "kept whole";
}

TEST(PathHistory, APathWithALineBreakIsNotKept) {
  // A file name may hold a line feed; the stored text would give back two entries for it.
  PathHistory h;
  h.Use("/a");
  h.Use("/films/two\nlines.avi");
  EXPECT_EQ(h.entries(), (V{"/a"}));
  EXPECT_EQ(PathHistory::Parse(h.Stored()).entries(), h.entries());
}

TEST(CopierSettings, FreshStoreGetsTheSevenValuesWithDefaults) {
  MemorySettingsStore store;
  CopierSettings s;
  PathHistory src, dst;
  EXPECT_FALSE(s.Load(store, src, dst).has_value());
  const auto all = store.Snapshot();
  const std::string k = "software\\tinkerby's soft\\";
  EXPECT_EQ(std::get<uint32_t>(all.at(k + "StayOnTop")), 0u);
  EXPECT_EQ(std::get<uint32_t>(all.at(k + "Compare")), 1u);
  EXPECT_EQ(std::get<uint32_t>(all.at(k + "Tray")), 1u);
  EXPECT_EQ(std::get<uint32_t>(all.at(k + "Bring")), 1u);
  EXPECT_EQ(std::get<uint32_t>(all.at(k + "ReconnectTime")), 60u);
  EXPECT_EQ(std::get<std::string>(all.at(k + "SourcePaths")), "\n\n\n");
  EXPECT_EQ(std::get<std::string>(all.at(k + "DestPaths")), "\n\n\n");
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(s.bufferSize(), 102400u);
  EXPECT_TRUE(s.compareBeginnings);

  store.WriteDword(kSettingsKey, "Compare", 0);
  store.WriteString(kSettingsKey, "DestPaths", "/a\n/b\n/c\n\n\n\n");
  CopierSettings again;
  again.Load(store, src, dst);
  EXPECT_FALSE(again.compareBeginnings);
  EXPECT_EQ(dst.entries(), (V{"/c", "/b", "/a"}));

  EXPECT_FALSE(again.ApplyBufferSize(0)) << "a buffer of 0 is refused, the old one stays";
  EXPECT_EQ(again.bufferSize(), 102400u);
  store.SetFailing(true);
  CopierSettings failing;
  EXPECT_EQ(failing.Load(store, src, dst), std::string("Ошибка создания настроек в реестре!"));
  EXPECT_FALSE(StorePathHistories(store, src, dst));
}

}  // namespace
}  // namespace lan::blockmule
