#include <gtest/gtest.h>
#include <unistd.h>


#include "common/fs/LocalFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

TEST(LanoramaCli, SearchesAFolderNetworkSortsAndExports) {
  TempDir net;
  for (auto [path, size] : std::vector<std::pair<std::string, off_t>>{
           {"PC1/Films/b.avi", 300'000'000}, {"PC1/Films/a.avi", 200'000'000}, {"PC2/Video/c.avi", 250'000'000}}) {
    WriteLocalFile(net / path, "");
    ASSERT_EQ(::truncate((net / path).c_str(), size), 0);
  }
  ProgramOutput bySize = RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Film", "--sort",
                                     "Size", "--descending", "--export", net / "list.m3u"});
  EXPECT_EQ(bySize.exitCode, 0);
  EXPECT_EQ(Lines(bySize.out), (std::vector<std::string>{"b\tFilms\t300000000\t\\\\PC1\\Films\\b.avi",
                                                         "c\tVideo\t250000000\t\\\\PC2\\Video\\c.avi",
                                                         "a\tFilms\t200000000\t\\\\PC1\\Films\\a.avi"}));
  EXPECT_EQ(ReadLocalFile(net / "list.m3u"),
            "#EXTM3U\r\n\\\\PC1\\Films\\b.avi\r\n\\\\PC2\\Video\\c.avi\r\n\\\\PC1\\Films\\a.avi\r\n");

  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Nope"}).exitCode, 1);
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--sort", "Size"}).exitCode, 1)
      << "a share list has no Size column";
  TempDir empty;
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", empty.path()}).exitCode, 2);
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--range", "not-a-range"}).exitCode, 1);
}

}  // namespace
}  // namespace lan::test
