// Where a source lands: inside the destination folder and nowhere else, in a destination
// folder that is made when it does not exist yet.

#include <algorithm>
#include <filesystem>

#include "tests/fetchwise/CopyFixture.h"

namespace lan::test {
namespace {

using fetchwise::RESULT_READ_ERROR;
using fetchwise::RESULT_WRITE_ERROR;

// Every path under `folder`, relative to it.
std::vector<std::string> TreeOf(const std::string& folder) {
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    all.push_back(std::filesystem::relative(e.path(), folder).string());
  }
  std::sort(all.begin(), all.end());
  return all;
}

TEST_F(CopyFixture, ASourceNamingItsParentNeverLeavesTheDestination) {
  WriteLocalFile(src + "/sub/film.avi", "film");
  LocalFileSystem::Instance().CreateFolder(dest + "/inner");
  job.destination = dest + "/inner";
  const std::vector<std::string> before = TreeOf(dir.path());
  struct Case {
    std::string source;
    std::string name;  // the name it would get at the destination
    // A network path whose ".." is resolved before it is used names the share itself, which
    // is not here: refused or not found, nothing is written either way.
    bool mayBeTheShare = false;
  };
  const Case cases[] = {
      {src + "/sub/..", ".."},
      {src + "/sub/../", ".."},
      {src + "/sub/.", "."},
      {src + "/.", "."},
      {"/", ""},
      {"\\\\host\\share\\dir\\..", "..", true},
      {"\\\\host\\share\\dir\\..\\", "..", true},
      {"//host/share/dir/..", "..", true},
      {"smb://host/share/dir/..", "..", true},
      {"smb://host/share/dir/%2E%2E", "..", true},
      {"smb://host/share/a%2Fb", "a/b"},
      {"smb://host/share/a%5Cb", "a\\b"},
      {"\\\\host\\..", ".."},
      {"\\\\host\\.", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    host.lines.clear();
    job.reconnectLimit = 0;
    Run({c.source, src + "/sub/film.avi"});
    EXPECT_EQ(job.jobFlags, RESULT_READ_ERROR);
    std::string shown = c.source;
    if (shown.size() > 1 && (shown.back() == '/' || shown.back() == '\\')) shown.pop_back();
    const std::string refused = "refused source " + shown + ": \"" + c.name + "\" is not a usable file name";
    const bool said = std::find(host.lines.begin(), host.lines.end(), refused) != host.lines.end();
    const bool notFound = std::find(host.lines.begin(), host.lines.end(), "connection failed, error = 2 ") !=
                          host.lines.end();
    EXPECT_TRUE(said || (c.mayBeTheShare && notFound)) << refused;
    EXPECT_EQ(host.lines.back(), shown) << "named among the sources not copied";
    // Nothing written anywhere but the later source's own file.
    EXPECT_EQ(ReadLocalFile(dest + "/inner/film.avi"), "film");
    std::filesystem::remove(dest + "/inner/film.avi");
    EXPECT_EQ(TreeOf(dir.path()), before);
  }
}

TEST_F(CopyFixture, AMissingDestinationFolderIsMadeWithItsParents) {
  WriteLocalFile(src + "/film.avi", "film");
  WriteLocalFile(src + "/tree/a/clip.avi", "clip");
  struct Case {
    std::string source;
    std::string destination;
    std::string copied;  // a file that must arrive
  };
  const Case cases[] = {
      {src + "/film.avi", dest + "/new", dest + "/new/film.avi"},
      {src + "/film.avi", dest + "/two/levels/", dest + "/two/levels/film.avi"},
      {src + "/tree", dest + "/made/for/tree", dest + "/made/for/tree/tree/a/clip.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    job.destination = c.destination;
    EXPECT_EQ(Run({c.source}), 0);
    EXPECT_EQ(ReadLocalFile(c.copied), c.source == src + "/tree" ? "clip" : "film");
  }
  // With parts too.
  host.parts.copyByParts = true;
  job.destination = dest + "/parts/here";
  EXPECT_EQ(Run({src + "/film.avi"}), 0);
  EXPECT_EQ(ReadLocalFile(dest + "/parts/here/film.avi"), "film");
}

TEST_F(CopyFixture, ADestinationThatIsAFileStaysAnError) {
  WriteLocalFile(src + "/film.avi", "film");
  WriteLocalFile(dest + "/taken", "a file");
  for (const std::string& destination : {dest + "/taken", dest + "/taken/below"}) {
    SCOPED_TRACE(destination);
    host.lines.clear();
    job.destination = destination;
    EXPECT_EQ(Run({src + "/film.avi"}), RESULT_WRITE_ERROR);
    EXPECT_EQ(host.lines.back(), "eror opening destination " + destination + ": not a folder");
    EXPECT_EQ(ReadLocalFile(dest + "/taken"), "a file");
  }
}

}  // namespace
}  // namespace lan::test
