// The user's stored SMB credentials: the 0600 file where no Secret Service answers, and a real
// Secret Service (gnome-keyring on a private session bus) where one can be started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/settings/UserCredentialStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

extern "C" char** environ;

namespace lan {
// Found by argument-dependent lookup, so it lives beside the type.
inline bool operator==(const SmbCredentials& a, const SmbCredentials& b) {
  return a.user == b.user && a.workgroup == b.workgroup && a.password == b.password;
}
}  // namespace lan

namespace lan::test {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Credentials that the file format and the keyring must give back unchanged.
const std::vector<SmbCredentials> kKeptAsTheyAre = {
    {"", "anna", "s3cret"},
    {"WORK=GROUP", "a=b", "p=w=d"},                      // '=' splits only the first time
    {"ДОМЕН", "Пётр Иванов", "пароль #1; % \"quoted\" 'x' \\ <b>&amp;"},
    {"", "empty-password", ""},
    {"LAN", "user", "inner  blanks\tand tab"},
};

// Refused, leaving what was stored as it was.
struct Refused {
  const char* what;
  SmbCredentials credentials;
};
const std::vector<Refused> kRefused = {
    {"empty user", {"", "", "secretpw"}},
    {"line feed in the password", {"", "anna", std::string("first\nsecondpw")}},
    {"carriage return in the user", {"", "an\rna", "secretpw"}},
    {"NUL in the password", {"", "anna", std::string("abc\0defpw", 9)}},
    {"line feed in the domain", {"WORK\nGROUP", "anna", "secretpw"}},
    {"leading blank in the password", {"", "anna", " secretpw"}},
    {"trailing tab in the password", {"", "anna", "secretpw\t"}},
    {"trailing blank in the user", {"", "anna ", "secretpw"}},
};

// A folder of our own as $XDG_CONFIG_HOME and no session bus, so only the file is used.
class UserCredentialFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

  TempDir config_;
  TempDir runtime_;
};

TEST_F(UserCredentialFile, NothingStoredIsNoErrorAndTheFileLivesUnderTheConfigFolder) {
  std::string error = "left over";
  EXPECT_FALSE(LoadUserCredentials(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(UserCredentialsPlace(), "");
  EXPECT_EQ(UserCredentialsFilePath(), config_ / "lansuite/smb-credentials");
  EXPECT_TRUE(ForgetUserCredentials(error)) << error;
}

TEST_F(UserCredentialFile, RoundTripsInTheCredentialsFileFormatOwnerOnly) {
  for (const SmbCredentials& c : kKeptAsTheyAre) {
    SCOPED_TRACE(c.user);
    std::string error;
    ASSERT_TRUE(SaveUserCredentials(c, error)) << error;
    const std::string path = UserCredentialsFilePath();
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(config_ / "lansuite"), 0700u);
    EXPECT_EQ(UserCredentialsPlace(), path);
    auto loaded = LoadUserCredentials(error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, c);
    // What lanorama-cli --credentials reads gives the same.
    auto asCliReadsIt = LoadCredentialsFile(path, error);
    ASSERT_TRUE(asCliReadsIt) << error;
    EXPECT_EQ(*asCliReadsIt, c);
  }
  // Replacing leaves nothing half-written beside it.
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(config_ / "lansuite")) {
    ++files;
    EXPECT_EQ(e.path().filename(), "smb-credentials");
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(UserCredentialFile, OwnerOnlyWhateverTheUmask) {
  const mode_t old = ::umask(0);
  std::string error;
  const bool saved = SaveUserCredentials({"", "anna", "secretpw"}, error);
  ::umask(old);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(ModeOf(UserCredentialsFilePath()), 0600u);
  EXPECT_EQ(ModeOf(config_ / "lansuite"), 0700u);
}

TEST_F(UserCredentialFile, RefusesWhatTheFormatCannotGiveBackAndKeepsTheOldOnes) {
  const SmbCredentials kept{"LAN", "anna", "oldsecretpw"};
  std::string error;
  ASSERT_TRUE(SaveUserCredentials(kept, error)) << error;
  for (const Refused& r : kRefused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(SaveUserCredentials(r.credentials, error));
    EXPECT_NE(error, "");
    if (!r.credentials.password.empty()) {
      EXPECT_EQ(error.find(r.credentials.password), std::string::npos) << "the password is never told";
    }
    auto loaded = LoadUserCredentials(error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, kept);
  }
}

TEST_F(UserCredentialFile, AFileOthersMayReadIsRefused) {
  std::string error;
  ASSERT_TRUE(SaveUserCredentials({"", "anna", "secretpw"}, error)) << error;
  for (mode_t mode : {0644, 0640, 0604, 0660}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(UserCredentialsFilePath().c_str(), mode), 0);
    EXPECT_FALSE(LoadUserCredentials(error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    EXPECT_EQ(error.find("secretpw"), std::string::npos);
  }
}

TEST_F(UserCredentialFile, ALinkInItsPlaceIsRefused) {
  TempDir elsewhere;
  WriteLocalFile(elsewhere / "creds", "username = mallory\npassword = x\n");
  ASSERT_EQ(::chmod((elsewhere / "creds").c_str(), 0600), 0);
  std::filesystem::create_directories(config_ / "lansuite");
  std::filesystem::create_symlink(elsewhere / "creds", UserCredentialsFilePath());
  std::string error;
  EXPECT_FALSE(LoadUserCredentials(error));
  EXPECT_NE(error, "");
}

// One rule for a file given with --credentials and for the stored one: a regular file of the
// user's own that no one else may read or write, named itself rather than through a link.
TEST_F(UserCredentialFile, OneRuleForGivenAndStoredFiles) {
  const std::string text = "username = anna\npassword = secretpw\n";
  TempDir elsewhere;
  const std::string own = elsewhere / "own";
  WriteLocalFile(own, text);
  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* refusal;  // a piece of the reason; nullptr when the file is read
  };
  auto file = [&](mode_t mode, const std::string& content) {
    return [=](const std::string& at) {
      WriteLocalFile(at, content);
      ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    };
  };
  const Case cases[] = {
      {"own 0600", file(0600, text), nullptr},
      {"own 0400", file(0400, text), nullptr},
      {"group may read", file(0640, text), "chmod 600"},
      {"others may read", file(0604, text), "chmod 600"},
      {"others may write", file(0602, text), "chmod 600"},
      {"link to an own 0600 file", [&](const std::string& at) { std::filesystem::create_symlink(own, at); },
       "symbolic link"},
      {"link to nothing", [&](const std::string& at) { std::filesystem::create_symlink(elsewhere / "none", at); },
       "symbolic link"},
      {"another user's 0600 file",
       [&](const std::string& at) {
         file(0600, text)(at);
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
       },
       "another user"},
      {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }, "not a regular file"},
      {"a FIFO no one writes", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "not a regular file"},
      {"far too long", file(0600, text + std::string(200'000, '#')), "too long"},
  };
  for (const Case& c : cases) {
    if (!root && std::string(c.what) == "another user's 0600 file") continue;  // needs chown
    for (const bool stored : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (stored ? ", stored" : ", given"));
      const std::string at = stored ? UserCredentialsFilePath() : std::string(elsewhere / "given");
      std::filesystem::create_directories(config_ / "lansuite");
      std::filesystem::remove_all(at);
      c.make(at);
      std::string error;
      const std::optional<SmbCredentials> got = stored ? LoadUserCredentials(error) : LoadCredentialsFile(at, error);
      if (c.refusal == nullptr) {
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->password, "secretpw");
      } else {
        EXPECT_FALSE(got);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        EXPECT_NE(error.find(at), std::string::npos) << error;
        EXPECT_EQ(error.find("secretpw"), std::string::npos);
      }
      std::filesystem::remove_all(at);
    }
  }
}

TEST_F(UserCredentialFile, ForgetRemovesThem) {
  std::string error;
  ASSERT_TRUE(SaveUserCredentials({"", "anna", "secretpw"}, error)) << error;
  EXPECT_TRUE(ForgetUserCredentials(error)) << error;
  EXPECT_FALSE(std::filesystem::exists(UserCredentialsFilePath()));
  EXPECT_FALSE(LoadUserCredentials(error));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(ForgetUserCredentials(error)) << "nothing to forget is no failure";
}

TEST_F(UserCredentialFile, DefaultsToDotConfigUnderHome) {
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", config_.path().c_str(), 1);
  EXPECT_EQ(UserCredentialsFilePath(), config_ / ".config/lansuite/smb-credentials");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(UserCredentialsFilePath(), config_ / ".config/lansuite/smb-credentials");
  ::setenv("HOME", savedHome.c_str(), 1);
}

// A session bus and gnome-keyring of our own, started once for these tests; the keyring's
// "login" collection is made and unlocked with a password on its standard input.
class SecretServiceSession {
 public:
  static SecretServiceSession& Get() {
    static SecretServiceSession session;
    return session;
  }
  bool ok() const { return !address_.empty(); }
  const std::string& reason() const { return reason_; }
  pid_t keyring() const { return keyringPid_; }

  ~SecretServiceSession() {
    for (pid_t pid : {keyringPid_, busPid_}) {
      if (pid > 0) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }

 private:
  SecretServiceSession() {
    reason_ = "no dbus-daemon and gnome-keyring-daemon to run";
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) return;
    reason_ = "the session bus did not start";
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;  // only the dup2 copies reach the child
    busPid_ = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, -1, out[1]);
    ::close(out[1]);
    std::string address;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(out[0]);
    if (busPid_ <= 0 || address.empty()) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    reason_ = "gnome-keyring-daemon never offered the secret service";
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;  // the daemon must see the end of its input
    keyringPid_ = Spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                        in[0], -1);
    ::close(in[0]);
    (void)!::write(in[1], "keyring-password", 16);
    ::close(in[1]);
    for (int i = 0; i < 100; ++i) {  // until the service owns its name
      if (RunProgram({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:org.freedesktop.secrets"})
              .out.find("boolean true") != std::string::npos) {
        address_ = address;
        reason_.clear();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  static pid_t Spawn(const std::vector<std::string>& argv, int stdinFd, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  TempDir home_;
  TempDir runtime_;
  std::string address_;
  std::string reason_;
  pid_t busPid_ = -1;
  pid_t keyringPid_ = -1;
};

class UserCredentialKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    const SecretServiceSession& session = SecretServiceSession::Get();
    if (!session.ok()) {
      if (UnderCi()) FAIL() << session.reason();
      GTEST_SKIP() << session.reason();
    }
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

  TempDir config_;
};

TEST_F(UserCredentialKeyring, RoundTripsThroughTheSecretServiceAndNoFileIsWritten) {
  for (const SmbCredentials& c : kKeptAsTheyAre) {
    SCOPED_TRACE(c.user);
    std::string error;
    ASSERT_TRUE(SaveUserCredentials(c, error)) << error;
    EXPECT_EQ(UserCredentialsPlace(), "the desktop keyring");
    EXPECT_FALSE(std::filesystem::exists(UserCredentialsFilePath()));
    auto loaded = LoadUserCredentials(error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, c) << "one entry of ours, replaced, never two";
  }
  std::string error;
  EXPECT_TRUE(ForgetUserCredentials(error)) << error;
  EXPECT_FALSE(LoadUserCredentials(error));
  EXPECT_EQ(error, "");
}

TEST_F(UserCredentialKeyring, SavingToTheKeyringRemovesAnOlderFile) {
  WriteLocalFile(UserCredentialsFilePath(), "username = old\npassword = oldpw\n");
  ASSERT_EQ(::chmod(UserCredentialsFilePath().c_str(), 0600), 0);
  std::string error;
  ASSERT_TRUE(SaveUserCredentials({"", "new", "newpw"}, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(UserCredentialsFilePath()));
  EXPECT_EQ(LoadUserCredentials(error)->user, "new");
}

TEST_F(UserCredentialKeyring, AFrozenServiceFallsBackToTheFile) {
  ASSERT_EQ(::kill(SecretServiceSession::Get().keyring(), SIGSTOP), 0);
  std::string error;
  const bool saved = SaveUserCredentials({"", "frozen", "frozenpw"}, error);
  ASSERT_EQ(::kill(SecretServiceSession::Get().keyring(), SIGCONT), 0);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(ModeOf(UserCredentialsFilePath()), 0600u);
  EXPECT_EQ(LoadCredentialsFile(UserCredentialsFilePath(), error)->user, "frozen");
}

TEST_F(UserCredentialKeyring, ALockedKeyringIsNeverAskedToUnlockTheFileIsUsed) {
  std::string error;
  ASSERT_TRUE(SaveUserCredentials({"", "inkeyring", "keyringpw"}, error)) << error;
  ASSERT_EQ(RunProgram({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                        "array:objpath:/org/freedesktop/secrets/collection/login"})
                .exitCode,
            0);
  const SmbCredentials c{"LAN", "locked-out", "lockedpw"};
  ASSERT_TRUE(SaveUserCredentials(c, error)) << error;
  EXPECT_EQ(UserCredentialsPlace(), UserCredentialsFilePath());
  EXPECT_EQ(ModeOf(UserCredentialsFilePath()), 0600u);
  auto loaded = LoadUserCredentials(error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(*loaded, c);
  EXPECT_FALSE(ForgetUserCredentials(error)) << "the locked entry stays; the user is told";
  EXPECT_NE(error, "");
  EXPECT_FALSE(std::filesystem::exists(UserCredentialsFilePath()));
}

}  // namespace
}  // namespace lan::test
