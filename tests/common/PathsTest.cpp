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
