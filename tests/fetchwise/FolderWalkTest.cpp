// The pre-scan and the copy enter each real folder once: a link back to an ancestor, to the
// folder itself or to a folder already listed is passed over, and said so.

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/fetchwise/CopyFixture.h"

namespace lan::test {
namespace {

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) all.push_back(std::filesystem::relative(e.path(), folder).string());
  }
  std::sort(all.begin(), all.end());
  return all;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(start, 0) == 0;
  }));
}

TEST_F(CopyFixture, LinksToFoldersAlreadyListedArePassedOverAndEachFileCopiedOnce) {
  WriteLocalFile(src + "/a/f1.avi", "one");
  WriteLocalFile(src + "/a/b/f2.avi", "two");
  struct Link {
    const char* at;
    const char* to;
  };
  const Link links[] = {
      {"/a/b/up", "../.."},   // the source's root
      {"/a/b/parent", ".."},  // the folder's parent
      {"/a/self", "."},       // the folder itself
      {"/c", "a"},            // a second way to a folder, listed before it
  };
  for (const Link& l : links) ASSERT_EQ(::symlink(l.to, (src + l.at).c_str()), 0) << l.at;
  for (bool parts : {false, true}) {
    SCOPED_TRACE(parts ? "parts" : "whole files");
    std::filesystem::remove_all(dest + "/src");
    host.parts.copyByParts = parts;
    host.lines.clear();
    EXPECT_EQ(Run({src}), 0);
    EXPECT_EQ(FilesUnder(dest), (std::vector<std::string>{"src/a/b/f2.avi", "src/a/f1.avi"}));
    EXPECT_EQ(CountStarting(host.lines, "total size = 6 bytes,    0 mb, files : 2, folders : 2"), 1u);
    for (const Link& l : links) {
      EXPECT_EQ(CountStarting(host.lines, "passed over " + src + l.at + ": a folder already listed"), 1u) << l.at;
    }
    EXPECT_EQ(host.lines.back(), "succesfully copyed");
  }
}

TEST_F(CopyFixture, TheDestinationIsNeverWalkedAsPartOfTheSource) {
  // A link inside the source to the folder the copy writes.
  WriteLocalFile(src + "/film.avi", "film");
  LocalFileSystem::Instance().CreateFolder(dest + "/src");
  ASSERT_EQ(::symlink((dest + "/src").c_str(), (src + "/out").c_str()), 0);
  EXPECT_EQ(Run({src}), 0);
  EXPECT_EQ(FilesUnder(dest), (std::vector<std::string>{"src/film.avi"}));
  EXPECT_EQ(CountStarting(host.lines, "passed over " + src + "/out: a folder already listed"), 1u);
}

// A server that gives no file ids and whose every folder holds one more folder, as a link
// loop on such a server looks from here.
class EndlessFolders final : public FileSystem {
 public:
  explicit EndlessFolders(std::string root) : root_(std::move(root)) {}
  FsResult<std::unique_ptr<File>> Open(const std::string&, OpenMode) override { return {nullptr, ENOENT}; }
  FsResult<FileStatus> Status(const std::string& p) override {
    if (p.rfind(root_, 0) != 0) return LocalFileSystem::Instance().Status(p);
    FileStatus s;
    s.attributes = ATTR_DIRECTORY;  // and no identity
    return {s, 0};
  }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string&) override {
    class OneFolder final : public DirectoryListing {
     public:
      std::optional<DirEntry> Next() override {
        if (given_++ > 0) return std::nullopt;
        DirEntry e;
        e.name = "d";
        e.kind = EntryKind::Directory;
        e.status.attributes = ATTR_DIRECTORY;
        return e;
      }
      int Error() const override { return 0; }

     private:
      int given_ = 0;
    };
    return {std::make_unique<OneFolder>(), 0};
  }
  int CreateFolder(const std::string& p) override { return LocalFileSystem::Instance().CreateFolder(p); }
  int SetTimes(const std::string&, const FileTimes&) override { return 0; }
  int SetReadOnly(const std::string&, bool) override { return 0; }
  int Remove(const std::string&) override { return 0; }

 private:
  std::string root_;
};

TEST_F(CopyFixture, WithoutFileIdsTheWalkStopsAtABoundedDepth) {
  EndlessFolders endless("\\\\server\\share");
  job.sources = {"\\\\server\\share\\loop"};
  job.running = true;
  fetchwise::CopyEngine engine(job, host, endless, clock);
  EXPECT_EQ(engine.CopyThreadMain(), 0);
  const std::vector<std::string>& l = host.lines;
  ASSERT_EQ(CountStarting(l, "passed over \\\\server\\share\\loop\\d\\d"), 1u);
  EXPECT_NE(std::find_if(l.begin(), l.end(), [](const std::string& s) {
              return s.find(": more than 64 folders deep") != std::string::npos;
            }), l.end());
  EXPECT_EQ(CountStarting(l, "total size = 0 bytes,    0 mb, files : 0, folders : 64"), 1u);
}

}  // namespace
}  // namespace lan::test
