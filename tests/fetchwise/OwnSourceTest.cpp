// A copy never writes its own source: not a file reached by another spelling, a link or a
// hard link, and not a folder copied into itself, into its parent, or over its own tree.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/fetchwise/CopyFixture.h"

namespace lan::test {
namespace {

using fetchwise::RESULT_WRITE_ERROR;

class OwnSourceTest : public CopyFixture {
 protected:
  void SetUp() override {
    film = Pattern(300000);
    WriteLocalFile(dir / "films/film.avi", film);
    WriteLocalFile(dir / "films/sub/clip.avi", "clip");
  }
  // Every file of the source tree as it was, and nothing new inside it.
  ::testing::AssertionResult SourceUntouched() const {
    if (ReadLocalFile(dir / "films/film.avi") != film) return ::testing::AssertionFailure() << "film.avi changed";
    if (ReadLocalFile(dir / "films/sub/clip.avi") != "clip") return ::testing::AssertionFailure() << "clip.avi changed";
    size_t entries = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "films")) {
      (void)e;
      ++entries;
    }
    if (entries != 3) return ::testing::AssertionFailure() << entries << " entries in the source";
    return ::testing::AssertionSuccess();
  }
  bool Logged(const std::string& start) const {
    return std::any_of(host.lines.begin(), host.lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  std::string film;
};

struct Way {
  const char* name;
  bool parts;
  bool reget;
};
const Way kWays[] = {{"whole file", false, false}, {"parts", true, false}, {"parts with ReGet", true, true}};

TEST_F(OwnSourceTest, AFileIsNeverItsOwnDestinationHoweverSpelled) {
  struct Case {
    const char* what;
    std::function<void()> arrange;  // sets the source and the destination
  };
  std::string source;
  const Case cases[] = {
      {"the film's own folder", [&] { source = dir / "films/film.avi"; job.destination = dir / "films"; }},
      {"the folder spelled with ..", [&] { source = dir / "films/film.avi"; job.destination = dir / "films/sub/.."; }},
      {"the folder spelled with . and //", [&] { source = dir / "films/./film.avi"; job.destination = dir / "films//."; }},
      {"a symbolic link to the folder", [&] {
         source = dir / "films/film.avi";
         ::symlink((dir / "films").c_str(), (dir / "linked").c_str());
         job.destination = dir / "linked";
       }},
      {"a destination that links to the source", [&] {
         source = dir / "films/film.avi";
         ::symlink((dir / "films/film.avi").c_str(), (dest + "/film.avi").c_str());
       }},
      {"a hard link of the source", [&] {
         source = dir / "films/film.avi";
         ::link((dir / "films/film.avi").c_str(), (dest + "/film.avi").c_str());
       }},
      {"the source by a hard link", [&] {
         LocalFileSystem::Instance().CreateFolder(dir / "other");
         ::link((dir / "films/film.avi").c_str(), (dir / "other/film.avi").c_str());
         source = dir / "other/film.avi";
         job.destination = dir / "films";
       }},
  };
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.what);
      std::filesystem::remove_all(dest);
      std::filesystem::remove_all(dir / "linked");
      std::filesystem::remove_all(dir / "other");
      LocalFileSystem::Instance().CreateFolder(dest);
      job.destination = dest;
      c.arrange();
      host.parts.copyByParts = way.parts;
      host.parts.reget = way.reget;
      host.parts.partSize = 100000;
      host.lines.clear();
      EXPECT_EQ(Run({source}) & RESULT_WRITE_ERROR, RESULT_WRITE_ERROR);
      EXPECT_TRUE(SourceUntouched());
      EXPECT_TRUE(Logged("refused: destination ")) << "the log says why";
      EXPECT_FALSE(Logged("succesfully copyed"));
    }
  }
}

TEST_F(OwnSourceTest, AFolderIsNeverCopiedIntoItselfOrOverItsOwnTree) {
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    const char* line;
  };
  WriteLocalFile(dir / "a/a/inner.avi", "inner");
  ::symlink(dir.path().c_str(), (dir / "top").c_str());
  const Case cases[] = {
      {"into its parent", dir / "films", dir.path(), "refused: destination "},
      {"into its parent, by a link", dir / "films", dir / "top", "refused: destination "},
      {"into its parent, spelled with ..", dir / "films", dir / "films/sub/../..", "refused: destination "},
      {"into itself", dir / "films", dir / "films", "refused: destination "},
      {"into its own subfolder", dir / "films", dir / "films/sub", "refused: destination "},
      {"into a new folder inside it", dir / "films", dir / "films/new/deeper", "refused: destination "},
  };
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.what);
      host.parts.copyByParts = way.parts;
      host.parts.reget = way.reget;
      host.lines.clear();
      job.destination = c.destination;
      EXPECT_EQ(Run({c.source}) & RESULT_WRITE_ERROR, RESULT_WRITE_ERROR);
      EXPECT_TRUE(SourceUntouched());
      EXPECT_TRUE(Logged(c.line)) << "the log says why";
    }
  }
  // The source lies inside the folder the copy would write: a/a copied into the folder
  // holding a gives a/a's files over a itself.
  host.parts = {};
  host.lines.clear();
  job.destination = dir.path();
  EXPECT_EQ(Run({dir / "a/a"}) & RESULT_WRITE_ERROR, RESULT_WRITE_ERROR);
  EXPECT_TRUE(Logged("refused: source " + (dir / "a/a") + " lies inside the destination " + (dir / "a")));
  EXPECT_EQ(ReadLocalFile(dir / "a/a/inner.avi"), "inner");
  EXPECT_EQ(LocalFileSystem::Instance().Status(dir / "a/inner.avi").error, ENOENT);
}

TEST_F(OwnSourceTest, AnotherFolderOfTheSameNameIsCopiedAsUsual) {
  // The refusal looks at identity, not at names: films copied next to a folder films elsewhere.
  job.destination = dest;
  EXPECT_EQ(Run({dir / "films"}), 0);
  EXPECT_EQ(ReadLocalFile(dest + "/films/film.avi"), film);
  EXPECT_TRUE(SourceUntouched());
}

}  // namespace
}  // namespace lan::test
