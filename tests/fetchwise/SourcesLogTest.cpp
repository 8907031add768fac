#include <gtest/gtest.h>

#include "fetchwise/engine/LogModel.h"
#include "fetchwise/engine/Sources.h"

namespace lan::fetchwise {
namespace {

TEST(ParseSources, SplitsTheSourceTextAsTheFieldDoes) {
  using V = std::vector<std::string>;
  const std::pair<std::string, V> cases[] = {
      // A quoted path with a blank, then an unquoted one.
      {R"("\\host\films\The Matrix.avi" \\host\films\b.avi)",
       V{R"(\\host\films\The Matrix.avi)", R"(\\host\films\b.avi)"}},
      // Unquoted: blanks inside server and share names stay, the rest ends at the first blank.
      {R"(\\my host\my films\a film.avi)", V{R"(\\my host\my films\a)", "film.avi"}},
      // A share root whose name holds a blank.
      {R"(\\host\new films)", V{R"(\\host\new films)"}},
      {R"("/tmp/a b/c" "\\h\s\missing quote)", V{"/tmp/a b/c", R"(\\h\s\missing quote)"}},
      {"   a    b   ", V{"a", "b"}},
      {"", V{}},
      {"   ", V{}},
      {R"("A" "B")", V{"A", "B"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseSources(text), expected) << text;

  // Far more than 32 sources: none is dropped.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "src" + std::to_string(i) + " ";
  auto parsed = ParseSources(many);
  ASSERT_EQ(parsed.size(), 100u);
  EXPECT_EQ(parsed.back(), "src99");
}

TEST(ParseSources, FolderPickerTextWithShiftSplitsIntoBothFolders) {
  // "Из папки" gives "\"A\" ", Shift then appends " \"B\"".
  EXPECT_EQ(ParseSources("\"/data/A\"  \"/data/B\""),
            (std::vector<std::string>{"/data/A", "/data/B"}));
  EXPECT_EQ(JoinSourceArguments({"/a b/c", "/d"}), "\"/a b/c\" /d");
  EXPECT_EQ(ParseSources(JoinSourceArguments({"/a b/c", "/d", "\\\\h\\s x\\f g"})),
            (std::vector<std::string>{"/a b/c", "/d", "\\\\h\\s x\\f g"}));
}

TEST(ParseSources, ServerOrShareArgumentKeepsTheNextArgumentApart) {
  // Unquoted, "\\host" and "\\host\share" run on to the next backslash, blanks included.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"\\\\host", "/d"}, {"\\\\host\\share", "\\\\other\\s\\f"}, {"/a", "\\\\host"}}) {
    EXPECT_EQ(ParseSources(JoinSourceArguments(arguments)), arguments) << JoinSourceArguments(arguments);
  }
  EXPECT_EQ(JoinSourceArguments({"\\\\host\\share"}), "\\\\host\\share") << "alone it needs no quotes";
}

TEST(LogModel, StatusLinesAreReplacedAndLineBreaksGoBelow) {
  LogModel log;
  std::vector<std::string> finished;
  log.onFinishedLine = [&](const std::string& l) { finished.push_back(l); };

  log.Append("source one\r\n");
  log.Append("scanning folder x");
  EXPECT_EQ(log.StatusLine(), "scanning folder x");
  log.Append("\"a\"  10%");
  EXPECT_EQ(log.StatusLine(), "\"a\"  10%");
  log.Append("\"a\"  100%");
  log.Append("\r\n");  // ends the status line, leaving it in the log
  log.Append("time taken\r\n");
  log.Append("\r\ndone\r\n");
  EXPECT_EQ(log.text(), "source one\r\n\"a\"  100%\r\ntime taken\r\n\r\ndone\r\n");
  EXPECT_EQ(finished, (std::vector<std::string>{"source one", "\"a\"  100%", "time taken", "", "done"}));
  EXPECT_EQ(log.StatusLine(), "");
}

TEST(LogModel, EmptiesItselfBeforeReaching29000Characters) {
  LogModel log;
  int finished = 0;
  log.onFinishedLine = [&](const std::string&) { ++finished; };
  const std::string line(99, 'x');
  for (int i = 0; i < 290; ++i) log.Append(line + "\r\n");  // 101 characters each
  // 287 lines make 28987 characters; the 288th would pass 29000, so the log starts afresh.
  EXPECT_EQ(log.text().size(), 3u * 101);
  EXPECT_EQ(finished, 290) << "every line was handed on before the log was emptied";
  EXPECT_LT(log.text().size(), LogModel::kClearAt);
}

}  // namespace
}  // namespace lan::fetchwise
