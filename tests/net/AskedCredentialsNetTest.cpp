// A window's copy on a share that lets in neither the stored credentials nor the guest asks the
// user, once per server, and goes on with the answer; the console copiers never ask.

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "common/fs/CopierFileSystem.h"
#include "common/fs/CredentialsAsker.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// Answers from a list, noting every question.
class ScriptedAsker final : public CredentialsAsker {
 public:
  explicit ScriptedAsker(std::deque<std::optional<SmbCredentials>> answers) : answers_(std::move(answers)) {}
  std::optional<SmbCredentials> Ask(const std::string& server, const std::string& share) override {
    std::lock_guard lock(mutex_);
    asked.push_back(server + "/" + share);
    if (answers_.empty()) return std::nullopt;
    std::optional<SmbCredentials> answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<std::string> asked;

 private:
  std::mutex mutex_;
  std::deque<std::optional<SmbCredentials>> answers_;
};

std::string ReadWhole(FileSystem& fs, const std::string& path, int& error) {
  FsResult<std::unique_ptr<File>> file = fs.Open(path, OpenMode::Read);
  error = file.error;
  if (file.error != 0) return {};
  std::string text(256, '\0');
  const FsResult<size_t> got = file.value->Read(text.data(), text.size());
  error = got.error;
  text.resize(got.error == 0 ? got.value : 0);
  return text;
}

TEST(AskedCredentialsNet, AskedOncePerServerAndTheAnswerIsUsed) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string password = net.Password("FILMBOX", "lanuser").value_or("");
  ASSERT_FALSE(password.empty());
  const std::string address = net.Host("FILMBOX").address;
  const SmbCredentials right{"", "lanuser", password};
  const SmbCredentials wrong{"", "lanuser", "not-" + password};

  struct Case {
    const char* name;
    std::string server;  // as the path names it
    std::optional<SmbCredentials> stored;
    std::deque<std::optional<SmbCredentials>> answers;
    bool read;
  };
  const Case cases[] = {
      {"the right answer", address, std::nullopt, {right}, true},
      {"the right answer, the server by its name", "FILMBOX", std::nullopt, {right}, true},
      {"stored credentials refused, then the right answer", address, wrong, {right}, true},
      {"a wrong answer is not asked again", address, std::nullopt, {wrong, right}, false},
      {"declined", address, std::nullopt, {std::nullopt, right}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAsker asker(c.answers);
    CopierFileSystem copier(c.stored, &asker);
    const std::string host = "//" + c.server;
    const std::string secret = host + "/private/secret.txt";
    for (int attempt = 0; attempt < 2; ++attempt) {
      int error = 0;
      const std::string text = ReadWhole(copier.fs(), secret, error);
      if (c.read) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(text, "for lanuser only");
      } else {
        EXPECT_EQ(error, EACCES);
      }
    }
    // The share's folder too, without a second question.
    EXPECT_EQ(copier.fs().List(host + "/private").error, c.read ? 0 : EACCES);
    EXPECT_EQ(asker.asked, std::vector<std::string>{c.server + "/private"});
  }
}

TEST(AskedCredentialsNet, NobodyIsAskedWhereTheGuestGetsInOrNoWindowAsks) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string host = "//" + net.Host("FILMBOX").address;
  ScriptedAsker asker({});
  CopierFileSystem window(std::nullopt, &asker);
  int error = 0;
  EXPECT_EQ(ReadWhole(window.fs(), host + "/films/readme.txt", error), "hello from FILMBOX\n");
  EXPECT_TRUE(asker.asked.empty());
  // A console copy has no one to ask: the refusal as before.
  CopierFileSystem console(std::nullopt);
  ReadWhole(console.fs(), host + "/private/secret.txt", error);
  EXPECT_EQ(error, EACCES);
}

}  // namespace
}  // namespace lan::test
