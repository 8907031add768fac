#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/launch/DesktopEntry.h"
#include "tests/support/TempDir.h"

namespace lan {
namespace {

using Arguments = std::vector<std::string>;

// A file name made to break a shell line or a careless splitter.
const std::string kHostile = "/tmp/a b; rm -rf ~ $(reboot) `id` \"q\" 'x' 100% %f #1 Фильм.avi";

TEST(DesktopEntry, ExecLinesBecomeArgumentLists) {
  struct Case {
    std::string exec;  // as the entry gives it, after the value's own escapes
    Arguments targets;
    std::optional<Arguments> expected;
  };
  const std::string t = "smb://FILMBOX/films/a%20b.avi";
  const Case cases[] = {
      {"vlc --started-from-file %U", {t}, Arguments{"vlc", "--started-from-file", t}},
      {"viewer %f", {t}, Arguments{"viewer", t}},
      {"viewer %F", {t, "/b"}, Arguments{"viewer", t, "/b"}},
      {"viewer %u", {t, "/b"}, Arguments{"viewer", t}},
      {"viewer\t%i  %c %k %d %D %n %N %v %m %u", {t}, Arguments{"viewer", t}},  // other codes go
      {"viewer --file=%f", {t}, Arguments{"viewer", "--file=" + t}},
      {"viewer %f", {}, Arguments{"viewer"}},
      {"viewer %U --new", {}, Arguments{"viewer", "--new"}},
      {"\"/opt/My App/bin/app\" %U", {t}, Arguments{"/opt/My App/bin/app", t}},
      {R"(app "a \"q\" \$HOME \`x\` \\ b")", {}, Arguments{"app", R"(a "q" $HOME `x` \ b)"}},
      {R"(app "unknown \n escape")", {}, Arguments{"app", R"(unknown \n escape)"}},
      {"app \"\" x", {}, Arguments{"app", "", "x"}},
      {"app pre\"quoted part\"post", {}, Arguments{"app", "prequoted partpost"}},
      {"app 100%% \"50%%\"", {}, Arguments{"app", "100%", "50%"}},
      // A field code inside quotes is not filled in: the target never joins a command text.
      {"sh -c \"mpv %f\"", {kHostile}, Arguments{"sh", "-c", "mpv %f"}},
      {"app %x %", {t}, Arguments{"app"}},
      {"app \"unclosed", {t}, std::nullopt},
      {"", {t}, std::nullopt},
      {"%f", {t}, std::nullopt},  // the program itself must be named, never a target
      {"%i", {t}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandExec(c.exec, c.targets), c.expected) << c.exec;
  }
}

TEST(DesktopEntry, AHostileNameStaysOneArgument) {
  for (const std::string exec : {"player %f", "player %F", "player %u", "player %U", "player --open=%u"}) {
    const auto arguments = ExpandExec(exec, {kHostile});
    ASSERT_TRUE(arguments.has_value()) << exec;
    ASSERT_EQ(arguments->size(), 2u) << exec;
    EXPECT_EQ((*arguments)[1], (exec.find('=') != std::string::npos ? "--open=" : "") + kHostile) << exec;
  }
}

TEST(DesktopEntry, ReadsTheMainGroupOfAnApplicationEntry) {
  const std::string entry =
      "# a comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Viewer\n"
      "Name[de]=Betrachter\n"
      "Name[de_AT]=Anzeiger\n"
      "Icon=viewer\n"
      "Exec = viewer\\s--title \"a\\\\\\\\b\" %U\n"
      "MimeType=Video/X-MSVideo;video/mp4;text/a\\;b;\n"
      "\n"
      "[Desktop Action new]\n"
      "Name=New Window\n"
      "Exec=viewer --new\n";
  const auto app = ParseDesktopEntry(entry, "en_US.UTF-8");
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->name, "Viewer");
  EXPECT_EQ(app->icon, "viewer");
  EXPECT_EQ(app->exec, "viewer --title \"a\\\\b\" %U");
  EXPECT_EQ(ExpandExec(app->exec, {"x"}), (Arguments{"viewer", "--title", "a\\b", "x"}));
  EXPECT_EQ(app->mimeTypes, (Arguments{"video/x-msvideo", "video/mp4", "text/a;b"}));
  EXPECT_EQ(ParseDesktopEntry(entry, "de_DE.UTF-8")->name, "Betrachter");
  EXPECT_EQ(ParseDesktopEntry(entry, "de_AT.UTF-8@euro")->name, "Anzeiger");
  EXPECT_EQ(ParseDesktopEntry(entry, "C")->name, "Viewer");
}

TEST(DesktopEntry, OnlyApplicationsThatCanOpenAFileCount) {
  const std::string base = "[Desktop Entry]\nName=X\nExec=x %f\nMimeType=video/mp4;\n";
  struct Case {
    std::string entry;
    bool counts;
  };
  const Case cases[] = {
      {base + "Type=Application\n", true},
      {base + "Type=Link\n", false},
      {base, false},
      {base + "Type=Application\nHidden=true\n", false},
      {base + "Type=Application\nNoDisplay=true\n", false},
      {base + "Type=Application\nTerminal=true\n", false},
      {base + "Type=Application\nTryExec=/nonexistent/x\n", false},
      {base + "Type=Application\nTryExec=/bin/sh\n", true},
      {"[Desktop Entry]\nType=Application\nName=X\nMimeType=video/mp4;\n", false},  // no Exec
      {"[Desktop Entry]\nType=Application\nExec=x\n", false},                        // no Name
      {"[Other Group]\nType=Application\nName=X\nExec=x\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDesktopEntry(c.entry, "C").has_value(), c.counts) << c.entry;
  }
}

TEST(DesktopEntry, ApplicationsForATypeComeFromTheFoldersInTurn) {
  test::TempDir dir;
  auto entry = [&](const std::string& path, const std::string& name, const std::string& types,
                   const std::string& more = "") {
    test::WriteLocalFile(dir / path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
                                         " %U\nMimeType=" + types + "\n" + more);
  };
  entry("system/applications/viewer.desktop", "Viewer", "video/x-msvideo;");
  entry("system/applications/kde4/old.desktop", "old", "video/vnd.avi;");
  entry("system/applications/editor.desktop", "Editor", "text/plain;");
  entry("system/applications/zeta.desktop", "Zeta", "video/x-msvideo;");
  entry("system/applications/notes.txt", "Notes", "video/x-msvideo;");  // not an entry
  entry("home/applications/zeta.desktop", "Zeta", "video/x-msvideo;", "Hidden=true\n");  // taken away
  entry("home/applications/alpha.desktop", "alpha", "VIDEO/X-MSVIDEO;");
  const auto found = ApplicationsFor({"video/vnd.avi", "video/x-msvideo"},
                                     {dir / "home/applications", dir / "missing", dir / "system/applications"}, "C");
  std::vector<std::string> ids;
  for (const auto& app : found) ids.push_back(app.id);
  EXPECT_EQ(ids, (Arguments{"alpha.desktop", "kde4-old.desktop", "viewer.desktop"}));
}

TEST(DesktopEntry, ApplicationFoldersFollowTheXdgVariables) {
  const char* oldHome = std::getenv("XDG_DATA_HOME");
  const char* oldDirs = std::getenv("XDG_DATA_DIRS");
  const std::string keepHome = oldHome ? oldHome : "", keepDirs = oldDirs ? oldDirs : "";
  setenv("XDG_DATA_HOME", "/h/data", 1);
  setenv("XDG_DATA_DIRS", "/a/:relative:/b", 1);
  EXPECT_EQ(ApplicationFolders(), (Arguments{"/h/data/applications", "/a/applications", "/b/applications"}));
  unsetenv("XDG_DATA_DIRS");
  EXPECT_EQ(ApplicationFolders(),
            (Arguments{"/h/data/applications", "/usr/local/share/applications", "/usr/share/applications"}));
  oldHome ? setenv("XDG_DATA_HOME", keepHome.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldDirs ? setenv("XDG_DATA_DIRS", keepDirs.c_str(), 1) : unsetenv("XDG_DATA_DIRS");
}

TEST(DesktopEntry, StartingAnApplicationHandsItTheTargetAlone) {
  test::TempDir dir;
  test::WriteLocalFile(dir / "bin/player", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.args.part\"\n"
                                           "/bin/mv \"$0.args.part\" \"$0.args\"\n");
  chmod((dir / "bin/player").c_str(), 0700);
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (dir / "bin").c_str(), 1);
  DesktopApplication player;
  player.exec = "player --play %U";
  EXPECT_EQ(StartApplication(player, kHostile), 0);
  std::string seen;
  for (int i = 0; i < 500 && access((dir / "bin/player.args").c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  seen = test::ReadLocalFile(dir / "bin/player.args");
  EXPECT_EQ(seen, std::string("--play\0", 7) + kHostile + std::string(1, '\0'));
  player.exec = "missing-player %U";
  EXPECT_EQ(StartApplication(player, kHostile), ENOENT);
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace lan
