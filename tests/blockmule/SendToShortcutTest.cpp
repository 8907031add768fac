#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "blockmule/ui/SendToShortcut.h"
#include "common/launch/DesktopEntry.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

namespace stdfs = std::filesystem;
using Arguments = std::vector<std::string>;
using blockmule::CreateSendToShortcut;
using blockmule::SendToShortcutFiles;

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Program paths that a careless Exec line or shell script would split, expand or cut.
const std::vector<std::string> kProgramFolders = {
    "plain",
    "Block mule",
    "it's \"quoted\"",
    "$HOME and `id` and $(id)",
    "100% %f %U %%",
    "back\\slash\\",
    "a backslash before \\$x \\\" \\\\ \\` and at the end \\",
    "new\nline",
    "tab\there; a|b & c > d < e ~ * ? # ( )",
    "Блокмул",
};

// A stand-in for Blockmule that records its arguments, NUL-separated, in $ARGV_OUT.
void WriteRecordingProgram(const std::string& path) {
  WriteLocalFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_OUT\"\n");
  ::chmod(path.c_str(), 0755);
}

Arguments RecordedArguments(const std::string& file) {
  const std::string raw = ReadLocalFile(file);
  Arguments out;
  std::string current;
  for (char c : raw) {
    if (c == '\0') {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

// Runs `argv` in the folder `cwd` with ARGV_OUT set; the exit status.
int RunIn(const std::string& cwd, const Arguments& argv, const std::string& argvOut) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("ARGV_OUT", argvOut.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of `key` in the group `group` of a key file, as written (escapes not undone).
std::optional<std::string> RawValue(const std::string& text, const std::string& group, const std::string& key) {
  std::istringstream lines(text);
  std::string line, current;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') current = line;
    if (current == group && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// A key file value's string escapes undone, as GLib's key-file reader does.
std::string KeyFileUnescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 's' ? ' ' : next;
  }
  return out;
}

// An Exec value read back by the desktop-entry reader, expanded for `file`.
std::optional<Arguments> Expanded(const std::string& rawExec, const std::string& file) {
  const auto app = ParseDesktopEntry("[Desktop Entry]\nType=Application\nName=x\nExec=" + rawExec + "\n", "C");
  if (!app) return std::nullopt;
  return ExpandExec(app->exec, {file});
}

std::map<std::string, std::string> FilesBelow(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out[stdfs::relative(e.path(), root).string()] = ReadLocalFile(e.path().string());
  }
  return out;
}

class SendToShortcut : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", home / "data it's $HOME"};
};

// The desktop entry and the Dolphin service menu start exactly the program they were made for,
// with the file as one argument, whatever its path holds.
TEST_F(SendToShortcut, ExecLinesGiveBackTheProgramWhateverItsPath) {
  const std::string file = "/films/a b; $(id) 'x' 100%.avi";
  for (const std::string& folder : kProgramFolders) {
    const std::string program = home / ("programs/" + folder + "/Blockmule");
    SCOPED_TRACE(program);
    ASSERT_TRUE(CreateSendToShortcut(QString::fromStdString(program)));
    const auto files = SendToShortcutFiles();

    const std::string entry = ReadLocalFile(files.desktopEntry.toStdString());
    const auto app = ParseDesktopEntry(entry, "C");
    ASSERT_TRUE(app.has_value()) << entry;
    EXPECT_EQ(app->name, "Blockmule");
    EXPECT_EQ(app->icon, "blockmule");
    EXPECT_EQ(ExpandExec(app->exec, {file}), (Arguments{program, file})) << entry;

    const std::string menu = ReadLocalFile(files.dolphinMenu.toStdString());
    const auto exec = RawValue(menu, "[Desktop Action sendToBlockmule]", "Exec");
    ASSERT_TRUE(exec.has_value()) << menu;
    EXPECT_EQ(Expanded(*exec, file), (Arguments{program, file})) << menu;
    EXPECT_EQ(RawValue(menu, "[Desktop Entry]", "Actions"), "sendToBlockmule;");
  }
}

// The Nautilus script hands the program the first selected file as one whole path: a hostile
// name stays one argument, a relative name is made whole (so "-reverse" is never an option),
// the rest of the selection is left out (Blockmule takes one path).
TEST_F(SendToShortcut, TheNautilusScriptPassesTheFirstFileAsOneWholePath) {
  const std::string out = home / "argv";
  const std::string folder = home / "a folder $x 'y'";
  stdfs::create_directories(folder);
  struct Case {
    Arguments selection;
    Arguments expected;
  };
  const std::vector<Case> cases = {
      {{"film.avi"}, {folder + "/film.avi"}},
      {{"a b; rm -rf ~ $(id) `id` \"q\" 'x' 100% %f #1 Фильм.avi", "second.avi"},
       {folder + "/a b; rm -rf ~ $(id) `id` \"q\" 'x' 100% %f #1 Фильм.avi"}},
      {{"-reverse"}, {folder + "/-reverse"}},
      {{"new\nline *"}, {folder + "/new\nline *"}},
      {{"/abs/path with blanks/x.avi"}, {"/abs/path with blanks/x.avi"}},
      {{}, {}},
  };
  for (const std::string& programFolder : kProgramFolders) {
    const std::string program = home / ("programs/" + programFolder + "/Blockmule");
    WriteRecordingProgram(program);
    ASSERT_TRUE(CreateSendToShortcut(QString::fromStdString(program)));
    const std::string script = SendToShortcutFiles().nautilusScript.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the file manager runs only an executable script";
    for (const Case& c : cases) {
      SCOPED_TRACE(program + " <- " + (c.selection.empty() ? "(nothing)" : c.selection[0]));
      stdfs::remove(out);
      Arguments argv{script};
      argv.insert(argv.end(), c.selection.begin(), c.selection.end());
      EXPECT_EQ(RunIn(folder, argv, out), 0);
      EXPECT_EQ(RecordedArguments(out), c.expected);
    }
  }
}

// The Nemo action runs the Nautilus script on the selected path; its command line splits as a
// shell splits it (Nemo parses it so), with the path put in double quotes (Quote=double).
TEST_F(SendToShortcut, TheNemoActionRunsTheScriptOnTheSelectedPath) {
  const std::string program = home / "programs/it's \"quoted\"/Blockmule";
  WriteRecordingProgram(program);
  ASSERT_TRUE(CreateSendToShortcut(QString::fromStdString(program)));
  const auto files = SendToShortcutFiles();
  const std::string action = ReadLocalFile(files.nemoAction.toStdString());
  EXPECT_EQ(RawValue(action, "[Nemo Action]", "Selection"), "s");
  EXPECT_EQ(RawValue(action, "[Nemo Action]", "Quote"), "double");
  const auto exec = RawValue(action, "[Nemo Action]", "Exec");
  ASSERT_TRUE(exec.has_value()) << action;
  ASSERT_GE(exec->size(), 3u);
  ASSERT_EQ(exec->substr(exec->size() - 3), " %F");
  const std::string file = "/films/a b.avi";
  const std::string line = KeyFileUnescaped(exec->substr(0, exec->size() - 3)) + " \"" + file + "\"";
  const std::string out = home / "argv";
  EXPECT_EQ(RunIn(home.path(), {"/bin/sh", "-c", line}, out), 0) << line;
  EXPECT_EQ(RecordedArguments(out), Arguments{file});
}

// Made again (for a program that moved), the same files are rewritten in place: no second
// file, no temporary file left, every file naming the new program.
TEST_F(SendToShortcut, MadeAgainItOverwritesTheSameFiles) {
  const std::string data = home / "data it's $HOME";
  ASSERT_TRUE(CreateSendToShortcut(QStringLiteral("/opt/first/Blockmule")));
  const auto first = FilesBelow(data);
  std::vector<std::string> names;
  for (const auto& [name, content] : first) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"applications/blockmule.desktop",
                                             "icons/hicolor/scalable/apps/blockmule.svg",
                                             "kio/servicemenus/blockmule.desktop",
                                             "nautilus/scripts/Blockmule",
                                             "nemo/actions/blockmule.nemo_action"}));

  ASSERT_TRUE(CreateSendToShortcut(QStringLiteral("/opt/second/Blockmule")));
  const auto second = FilesBelow(data);
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [name, content] : second) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(first.count(name));
    EXPECT_EQ(content.find("/opt/first/"), std::string::npos);
    if (name.find("nemo") == std::string::npos && name.find(".svg") == std::string::npos) {
      EXPECT_NE(content.find("/opt/second/Blockmule"), std::string::npos) << content;
    }
  }
  struct stat st {};
  ASSERT_EQ(::stat(SendToShortcutFiles().dolphinMenu.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0100, 0100u) << "KDE Frameworks 6 wants a service menu executable";
}

// Without XDG_DATA_HOME (or with one that is not absolute) the files go under ~/.local/share; a
// folder that cannot be made gives false, and nothing else breaks.
TEST_F(SendToShortcut, TheDataFolderAndAFolderThatCannotBeMade) {
  {
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(SendToShortcutFiles().desktopEntry.toStdString(), home / ".local/share/applications/blockmule.desktop");
  }
  WriteLocalFile(home / "blocked", "a file where a folder must go");
  ScopedEnv blocked("XDG_DATA_HOME", home / "blocked");
  EXPECT_FALSE(CreateSendToShortcut(QStringLiteral("/opt/Blockmule")));
}

}  // namespace
}  // namespace lan::test
