#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/TempDir.h"
#include "common/launch/Launch.h"

namespace lan {
namespace {

// A stand-in program: writes each argument it gets, NUL-terminated, to <itself>.args.
void WriteStub(const std::string& path) {
  test::WriteLocalFile(path,
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.args.part\"\n"
                       "/bin/mv \"$0.args.part\" \"$0.args\"\n");
  chmod(path.c_str(), 0700);
}

// The arguments the stub saw, once it has run (nothing after five seconds: it never ran).
std::optional<std::vector<std::string>> ArgumentsSeen(const std::string& stub) {
  for (int i = 0; i < 500; ++i) {
    if (access((stub + ".args").c_str(), F_OK) == 0) {
      const std::string text = test::ReadLocalFile(stub + ".args");
      std::vector<std::string> arguments;
      size_t start = 0;
      for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        arguments.push_back(text.substr(start, end - start));
      }
      unlink((stub + ".args").c_str());
      return arguments;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// PATH for the length of a test.
class PathFor {
 public:
  explicit PathFor(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathFor() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Names that a shell or a careless splitter would take apart.
const char* const kHostileFolders[] = {
    "smb://FILMBOX/films/Series/",
    "smb://FILMBOX/My%20Films/%22q%22%20100%25%20%231/%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC%D1%8B/",
    "/tmp/a b/\"quoted\" 'single' 100% #1/Фильмы; $(touch pwned) `x`/",
    "/tmp/line\nbreak\ttab/",
};

TEST(Launch, FindsAProgramOnThePathAsAShellWould) {
  test::TempDir dir;
  WriteStub(dir / "first/tool");
  WriteStub(dir / "second/tool");
  test::WriteLocalFile(dir / "plain/data", "not a program");
  mkdir((dir / "folder").c_str(), 0700);
  mkdir((dir / "folder/tool").c_str(), 0700);  // a folder of that name is no program
  struct Case {
    std::string name, searchPath, found;
  };
  const Case cases[] = {
      {"tool", dir / "first:" + dir / "second", dir / "first/tool"},
      {"tool", dir / "folder:" + dir / "second", dir / "second/tool"},
      {"tool", dir / "missing::" + dir / "second", dir / "second/tool"},
      {"data", dir / "plain", ""},  // not executable
      {"nothing", dir / "first", ""},
      {"", dir / "first", ""},
      {dir / "first/tool", "", dir / "first/tool"},  // a path is taken as it is
      {dir / "plain/data", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProgramOnPath(c.name, c.searchPath), c.found) << c.name << " along " << c.searchPath;
  }
}

TEST(Launch, AFolderGoesToDoubleCommanderAsOneArgumentAfterItsOptions) {
  test::TempDir dir;
  WriteStub(dir / "bin/doublecmd");
  WriteStub(dir / "bin/xdg-open");
  PathFor path(dir / "bin");
  for (const char* folder : kHostileFolders) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(ShowFolderInFileManager(folder), 0);
    EXPECT_EQ(ArgumentsSeen(dir / "bin/doublecmd"), (std::vector<std::string>{"--client", "-L", folder}));
  }
  // No folder: Double Commander as it is.
  ASSERT_EQ(ShowFolderInFileManager(""), 0);
  EXPECT_EQ(ArgumentsSeen(dir / "bin/doublecmd"), std::vector<std::string>{});
  EXPECT_EQ(access((dir / "bin/xdg-open.args").c_str(), F_OK), -1);
}

TEST(Launch, WithoutDoubleCommanderTheDesktopsFileManagerShowsTheFolder) {
  test::TempDir dir;
  WriteStub(dir / "bin/xdg-open");
  PathFor path(dir / "bin");
  for (const char* folder : kHostileFolders) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(ShowFolderInFileManager(folder), 0);
    EXPECT_EQ(ArgumentsSeen(dir / "bin/xdg-open"), std::vector<std::string>{folder});
  }
  // No folder: nothing is started.
  EXPECT_EQ(ShowFolderInFileManager(""), ENOENT);
}

TEST(Launch, AFileOpensWithTheDefaultApplication) {
  test::TempDir dir;
  WriteStub(dir / "bin/xdg-open");
  {
    PathFor path(dir / "bin");
    for (const char* target : {"smb://FILMBOX/films/%281999%29%20Film.avi", "/tmp/a b/\"x\" 100% #1 Фильм.avi"}) {
      ASSERT_EQ(OpenWithDefaultApplication(target), 0);
      EXPECT_EQ(ArgumentsSeen(dir / "bin/xdg-open"), std::vector<std::string>{target});
    }
    EXPECT_EQ(OpenWithDefaultApplication(""), ENOENT);
  }
  PathFor nowhere(dir / "empty");
  EXPECT_EQ(OpenWithDefaultApplication("/tmp/x.avi"), ENOENT);
  EXPECT_EQ(ShowFolderInFileManager("/tmp/"), ENOENT);
}

}  // namespace
}  // namespace lan
