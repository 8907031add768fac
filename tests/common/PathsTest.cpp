#include <gtest/gtest.h>

#include "common/paths/Paths.h"

namespace lan {
namespace {

TEST(Paths, ParsesTheThreeNetworkForms) {
  struct Case {
    std::string text;
    PathKind kind;
    std::string host, share, rest;
  };
  const Case cases[] = {
      {"\\\\FILMBOX\\films\\Matrix\\Matrix.avi", PathKind::Unc, "FILMBOX", "films", "Matrix\\Matrix.avi"},
      {"//FILMBOX/films/Matrix/Matrix.avi", PathKind::Unc, "FILMBOX", "films", "Matrix\\Matrix.avi"},
      {"smb://FILMBOX/films/Matrix/Matrix.avi", PathKind::SmbUrl, "FILMBOX", "films", "Matrix\\Matrix.avi"},
      {"SMB://host/My%20Films/a%25b", PathKind::SmbUrl, "host", "My Films", "a%b"},
      {"\\\\host\\share", PathKind::Unc, "host", "share", ""},
      {"\\\\host\\share\\", PathKind::Unc, "host", "share", ""},
      {"\\\\host", PathKind::Unc, "host", "", ""},
      {"\\\\host\\share\\\\dir\\", PathKind::Unc, "host", "share", "dir"},
      {"smb://host/Фильмы/%D0%96.avi", PathKind::SmbUrl, "host", "Фильмы", "Ж.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KindOfPath(c.text), c.kind);
    auto p = ParseNetworkPath(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->host, c.host);
    EXPECT_EQ(p->share, c.share);
    EXPECT_EQ(p->rest, c.rest);
  }
  for (std::string local : {"/home/user/films", "films/a.avi", "", "/\\odd"}) {
    EXPECT_EQ(KindOfPath(local), PathKind::Local) << local;
    EXPECT_FALSE(ParseNetworkPath(local).has_value()) << local;
  }
  EXPECT_FALSE(ParseNetworkPath("\\\\").has_value());
  EXPECT_FALSE(ParseNetworkPath("smb://").has_value());
}

// "." and ".." are resolved alike in every form, encoded or not, so that a server never sees
// one; ".." that would leave the share is refused rather than stopped at the share root.
TEST(Paths, DotSegmentsResolveInEveryFormAndNeverLeaveTheShare) {
  struct Case {
    std::string text;
    std::string share, rest;
  };
  const Case cases[] = {
      {"smb://host/drop/./sub/n.bin", "drop", "sub\\n.bin"},
      {"//host/drop/sub/./n.bin", "drop", "sub\\n.bin"},
      {"\\\\host\\drop\\sub\\.\\n.bin", "drop", "sub\\n.bin"},
      {"\\\\host\\drop\\sub\\..\\n.bin", "drop", "n.bin"},
      {"smb://host/drop/sub/%2E%2E/n.bin", "drop", "n.bin"},
      {"smb://host/drop/%2e/sub/%2E/n.bin", "drop", "sub\\n.bin"},
      {"//host/drop/a/b/../../c/./", "drop", "c"},
      {"//host/drop\\a/.\\b", "drop", "a\\b"},  // both separators
      {"\\\\host\\.\\drop\\n.bin", "drop", "n.bin"},
      {"//host/drop/sub/.", "drop", "sub"},
      {"//host/drop/sub/..", "drop", ""},  // the share root itself
      {"\\\\host\\drop\\.", "drop", ""},
      {"//host/drop/.../..../n.bin", "drop", "...\\....\\n.bin"},  // more dots are names
      {"//host/drop/.a/a./..b", "drop", ".a\\a.\\..b"},
      {"//host/drop/%2E%2E/n.bin", "drop", "%2E%2E\\n.bin"},  // no decoding outside URLs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = ParseNetworkPath(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->host, "host");
    EXPECT_EQ(p->share, c.share);
    EXPECT_EQ(p->rest, c.rest);
  }
  for (std::string out : {"\\\\host\\drop\\..", "//host/drop/../other/n.bin", "smb://host/drop/a/../../etc",
                          "smb://host/drop/%2E%2E/other", "//host/drop/./..", "\\\\host\\..",
                          "//host/../drop", "//./drop/n.bin", "//../drop", "smb://%2E%2E/drop", "//./.",
                          "//host/drop/a/../../../../etc/passwd"}) {
    EXPECT_FALSE(ParseNetworkPath(out).has_value()) << out;
    EXPECT_FALSE(WithoutDotSegments(out).has_value()) << out;
    EXPECT_EQ(UncToSmbUrl(out), out) << "a refused path is not turned into another one";
  }
  EXPECT_EQ(UncToSmbUrl("//host/drop/sub/./n.bin"), "smb://host/drop/sub/n.bin");
  EXPECT_EQ(SmbUrlToUnc("smb://host/drop/x/../n.bin"), "\\\\host\\drop\\n.bin");
}

TEST(Paths, WithoutDotSegmentsKeepsEachForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"//host/drop/./sub/n.bin", "//host/drop/sub/n.bin"},
      {"\\\\host\\drop\\sub\\..\\n.bin", "\\\\host\\drop\\n.bin"},
      {"smb://host/drop/./a%20b/../c%23d", "smb://host/drop/c%23d"},
      {"//host/drop/sub/.", "//host/drop/sub"},
      // Local paths lose "." only: "a/link/.." is not "a" when link is a symbolic link.
      {"/srv/./drop/./a.bin", "/srv/drop/a.bin"},
      {"/srv/drop/link/../a.bin", "/srv/drop/link/../a.bin"},
      {"/srv/drop/.", "/srv/drop"},
      {"./a.bin", "a.bin"},
      {"dir/./", "dir/"},
      {".", "."},
      {"/.", "/"},
      {"/srv/...", "/srv/..."},
      {"./\\\\host\\share", "./\\\\host\\share"},  // a local name, not a network path
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(WithoutDotSegments(in), out) << in;
  }
}

TEST(Paths, UncAndUrlConvertBothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\\\host\\share\\dir\\file.avi", "smb://host/share/dir/file.avi"},
      {"\\\\host\\My Films\\a b#c%d.avi", "smb://host/My%20Films/a%20b%23c%25d.avi"},
      {"\\\\host\\Фильмы", "smb://host/%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC%D1%8B"},
      {"\\\\host", "smb://host"},
  };
  for (const auto& [unc, url] : cases) {
    EXPECT_EQ(UncToSmbUrl(unc), url);
    EXPECT_EQ(SmbUrlToUnc(url), unc);
  }
  EXPECT_EQ(UncToSmbUrl("/local/path"), "/local/path");
  EXPECT_EQ(SmbUrlToUnc("\\\\already\\unc"), "\\\\already\\unc");
}

TEST(Paths, JoinAndNameHelpers) {
  EXPECT_EQ(JoinPath("\\\\h\\s", "a.avi"), "\\\\h\\s\\a.avi");
  EXPECT_EQ(JoinPath("\\\\h\\s\\", "a.avi"), "\\\\h\\s\\a.avi");
  EXPECT_EQ(JoinPath("smb://h/s", "a.avi"), "smb://h/s/a.avi");
  EXPECT_EQ(JoinPath("//h/s", "a.avi"), "//h/s/a.avi");
  EXPECT_EQ(JoinPath("/tmp/x/", "a.avi"), "/tmp/x/a.avi");
  EXPECT_EQ(JoinPath("", "a.avi"), "a.avi");

  EXPECT_EQ(TextAfterLastBackslash("\\\\h\\s\\dir\\Film.AVI"), "Film.AVI");
  EXPECT_EQ(TextAfterLastBackslash("nobackslash"), "nobackslash");
  EXPECT_EQ(TextAfterLastBackslash("ends\\"), "");
  EXPECT_EQ(TextAfterLastDot("Film.part1.AVI"), "AVI");
  EXPECT_EQ(TextAfterLastDot("README"), "");

  EXPECT_EQ(FileNameOf("\\\\h\\s\\dir\\f.avi"), "f.avi");
  EXPECT_EQ(FileNameOf("smb://h/s/dir/f.avi"), "f.avi");
  EXPECT_EQ(FileNameOf("/tmp/a\\b"), "a\\b") << "a backslash is part of a local name";
  EXPECT_EQ(ParentOf("\\\\h\\s\\dir\\f.avi"), "\\\\h\\s\\dir");
  EXPECT_EQ(ParentOf("/tmp/f"), "/tmp");
}

TEST(Paths, PlainNamesAreSafeToJoin) {
  for (std::string ok : {"a.avi", "Фильм", "..hidden", "a..b", " spaced "}) {
    EXPECT_TRUE(IsPlainName(ok)) << ok;
  }
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "/", std::string("a\0b", 3)}) {
    EXPECT_FALSE(IsPlainName(bad)) << bad;
  }
}

}  // namespace
}  // namespace lan
