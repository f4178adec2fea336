// The log's lines of one text: ForEachLogLine's pieces at the edges of CR LF splitting, and the
// headless log that shows them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/headless_platform.h"
#include "app/log.h"

namespace quibrex {
namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

const SplitCase kSplitCases[] = {
    {"no pair", "VC1", {"VC1"}},
    {"empty text: one empty line", "", {""}},
    {"one pair", "first\r\nsecond", {"first", "second"}},
    {"final pair: an empty last line", "first\r\n", {"first", ""}},
    {"a pair alone: two empty lines", "\r\n", {"", ""}},
    {"leading pair", "\r\nsecond", {"", "second"}},
    {"adjacent pairs: an empty line between", "a\r\n\r\nb", {"a", "", "b"}},
    {"a lone CR stays", "a\rb", {"a\rb"}},
    {"a lone LF stays", "a\nb", {"a\nb"}},
    {"LF CR is no pair", "a\n\rb", {"a\n\rb"}},
    {"CR before a pair", "a\r\r\nb", {"a\r", "b"}},
    {"LF after a pair", "a\r\n\nb", {"a", "\nb"}},
    {"a final lone CR", "a\r", {"a\r"}},
    {"Latin-1 bytes pass", "L1=1 \xB5H\r\n\xB5", {"L1=1 \xB5H", "\xB5"}},
};

TEST(LogLinesTest, PiecesBetweenCrLfPairsAreViewsIntoTheText) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    const std::string_view text = c.text;
    ForEachLogLine(text, [&](std::string_view piece) {
      EXPECT_TRUE(piece.data() >= text.data() && piece.data() + piece.size() <= text.end());
      lines.emplace_back(piece);
    });
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(LogLinesTest, TheHeadlessLogShowsTheSamePieces) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    platform.AppendLog(c.text);
    platform.AppendLog("next");
    std::vector<std::string> expected = c.lines;
    expected.push_back("next");
    EXPECT_EQ(platform.NewLogLines(), expected);
  }
}

}  // namespace
}  // namespace quibrex
