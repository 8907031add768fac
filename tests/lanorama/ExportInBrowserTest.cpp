#include <gtest/gtest.h>
#include <unistd.h>

#include "lanorama/lists/ExportList.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::lanorama {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The web page as a browser sees it: headless Chromium loads the file and gives back its DOM.
TEST(ExportInBrowser, ChromiumReadsTheTitleAndOneRowPerResult) {
  const char* chromium = "/usr/bin/chromium";
  if (access(chromium, X_OK) != 0) {
    if (test::UnderCi()) FAIL() << "chromium is not installed (tools/install-deps installs it)";
    GTEST_SKIP() << "chromium is not installed";
  }
  test::TempDir dir;
  RecordPool pool;
  std::vector<const FoundFile*> records = {
      MakeFileRecord(pool, "\\\\PC1\\Films\\Solaris.avi", 734003200, 0),
      MakeFileRecord(pool, "\\\\PC1\\Films\\Фильм & <b>.avi", 5'000'000'000, 0),
      MakeFileRecord(pool, "\\\\PC2\\Video\\日本.avi", 1, 0),
  };
  const std::string page = dir / "filelist.htm";
  ASSERT_TRUE(ExportList(records, page, EXPORT_HTML).ok);

  test::ProgramOutput dom = test::RunProgram(
      {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
       "--disable-component-update", "--disable-sync", "--no-first-run",
       "--user-data-dir=" + (dir / "profile"), "--dump-dom", "file://" + page});
  ASSERT_EQ(dom.exitCode, 0);
  EXPECT_NE(dom.out.find("<title>Список файлов</title>"), std::string::npos) << dom.out.substr(0, 400);
  EXPECT_EQ(Count(dom.out, "<tr"), records.size() + 1) << "the heading row and one per result";
  EXPECT_EQ(Count(dom.out, "<a href="), records.size());
  EXPECT_NE(dom.out.find("Фильм &amp; &lt;b&gt;.avi"), std::string::npos) << "a name stays text";
  EXPECT_EQ(dom.out.find("<b>.avi"), std::string::npos);
  EXPECT_NE(dom.out.find("日本.avi"), std::string::npos) << "numeric references come back as characters";
  EXPECT_NE(dom.out.find("5000000000"), std::string::npos);
}

}  // namespace
}  // namespace lan::lanorama
