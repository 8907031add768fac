// The SendTo files Blockmule writes, read by the desktop's own tools rather than by ours:
// desktop-file-validate passes them, GLib's key-file reader reads them, and GLib's launcher,
// as a desktop starts an application, starts the program they were made for with the file as
// one whole argument, whatever the program's folder and the file's name hold.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blockmule/ui/SendToShortcut.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

namespace stdfs = std::filesystem;

const std::vector<std::string> kProgramFolders = {
    "plain", "Block mule", "it's \"quoted\"", "$HOME and `id` and $(id)", "100% %f %U %%",
    "back\\slash\\", "tab\there; a|b & c > d < e ~ * ? # ( )", "Блокмул",
};
const std::string kFile = "/films/a b; $(id) 'x' 100% %f.avi";

// A stand-in for Blockmule that writes its arguments, NUL-separated, beside itself.
void WriteRecordingProgram(const std::string& path) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  WriteLocalFile(path, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
  stdfs::permissions(path, stdfs::perms::owner_all);
}

std::optional<std::vector<std::string>> ArgumentsSeen(const std::string& program) {
  const std::string args = program + ".args";
  for (int i = 0; i < 10000 && !stdfs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!stdfs::exists(args)) return std::nullopt;
  const std::string all = ReadLocalFile(args);
  stdfs::remove(args);
  std::vector<std::string> seen;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    seen.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return seen;
}

// Starts the entry in `keyFile` with `file`, as a desktop does.
bool Launch(GKeyFile* keyFile, const std::string& file, std::string& error) {
  GDesktopAppInfo* app = g_desktop_app_info_new_from_keyfile(keyFile);
  if (app == nullptr) {
    error = "GLib takes it for no application";
    return false;
  }
  GFile* gfile = g_file_new_for_path(file.c_str());
  GList* files = g_list_append(nullptr, gfile);
  GError* gerror = nullptr;
  const bool launched = g_app_info_launch(G_APP_INFO(app), files, nullptr, &gerror);
  if (gerror != nullptr) {
    error = gerror->message;
    g_error_free(gerror);
  }
  g_list_free(files);
  g_object_unref(gfile);
  g_object_unref(app);
  return launched;
}

GKeyFile* LoadKeyFile(const std::string& path, std::string& error) {
  GKeyFile* keyFile = g_key_file_new();
  GError* gerror = nullptr;
  if (!g_key_file_load_from_file(keyFile, path.c_str(), G_KEY_FILE_NONE, &gerror)) {
    error = gerror->message;
    g_error_free(gerror);
    g_key_file_free(keyFile);
    return nullptr;
  }
  return keyFile;
}

std::string Value(GKeyFile* keyFile, const char* group, const char* key) {
  gchar* value = g_key_file_get_string(keyFile, group, key, nullptr);
  std::string text = value != nullptr ? value : "<none>";
  g_free(value);
  return text;
}

// What desktop-file-validate says of the file: nothing when the entry is sound.
std::string Validated(const std::string& path) {
  const ProgramOutput valid = RunProgram({"/usr/bin/desktop-file-validate", path});
  std::string said = valid.out;
  if (valid.exitCode != 0 && said.empty()) said = "exit " + std::to_string(valid.exitCode);
  return said;
}

class SendToKeyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("HOME") != nullptr) savedHome_ = std::getenv("HOME");
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data it's $HOME").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("HOME", savedHome_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  TempDir home_;
  std::string savedHome_;
};

TEST_F(SendToKeyFiles, TheDesktopsToolsReadThemAndStartTheProgramWithTheFile) {
  for (const std::string& folder : kProgramFolders) {
    const std::string program = home_ / ("programs/" + folder + "/Blockmule");
    SCOPED_TRACE(program);
    WriteRecordingProgram(program);
    ASSERT_TRUE(blockmule::CreateSendToShortcut(QString::fromStdString(program)));
    const blockmule::SendToFiles files = blockmule::SendToShortcutFiles();
    const std::string entry = files.desktopEntry.toStdString(), menu = files.dolphinMenu.toStdString();

    const std::string said = Validated(entry);
    EXPECT_EQ(said, "") << "no warnings either";

    std::string error;
    GKeyFile* app = LoadKeyFile(entry, error);
    ASSERT_NE(app, nullptr) << error;
    EXPECT_EQ(Value(app, "Desktop Entry", "Name"), "Blockmule");
    EXPECT_EQ(Value(app, "Desktop Entry", "Icon"), "blockmule");
    // GLib looks for the program before it undoes "%%" (a limit of its own), so it passes over
    // an entry whose program's path holds a percent sign; our reader's test has those.
    const bool glibStarts = folder.find('%') == std::string::npos;
    if (glibStarts) {
      EXPECT_TRUE(Launch(app, kFile, error)) << error;
      EXPECT_EQ(ArgumentsSeen(program), (std::vector<std::string>{kFile}));
    }
    g_key_file_free(app);

    // Dolphin's menu is a KDE service menu (Type=Service, all/all), which desktop-file-validate
    // does not know; GLib reads it, and its action is started as GLib starts an entry with that
    // Exec line.
    GKeyFile* service = LoadKeyFile(menu, error);
    ASSERT_NE(service, nullptr) << error;
    EXPECT_EQ(Value(service, "Desktop Entry", "Actions"), "sendToBlockmule;");
    gchar* exec = g_key_file_get_value(service, "Desktop Action sendToBlockmule", "Exec", nullptr);
    ASSERT_NE(exec, nullptr);
    GKeyFile* action = g_key_file_new();
    g_key_file_set_string(action, "Desktop Entry", "Type", "Application");
    g_key_file_set_string(action, "Desktop Entry", "Name", "Send to Blockmule");
    g_key_file_set_value(action, "Desktop Entry", "Exec", exec);  // raw, escapes and all
    g_free(exec);
    if (glibStarts) {
      EXPECT_TRUE(Launch(action, kFile, error)) << error;
      EXPECT_EQ(ArgumentsSeen(program), (std::vector<std::string>{kFile}));
    }
    g_key_file_free(action);
    g_key_file_free(service);
  }
}

}  // namespace
}  // namespace lan::test
