// split_message: chat messages of at most the limit, cut at line ends, nothing lost.
#include <gtest/gtest.h>

#include <leap/leap.hpp>
#include <string>
#include <vector>

namespace leap {
namespace {

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? "\n" : "") + pieces[i];
  return text;
}

TEST(SplitMessage, CutsAtLineEndsWithinTheLimit) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"0123456789", 10, {"0123456789"}},                // exactly the limit
      {"aaaa\nbbbb\ncc", 10, {"aaaa\nbbbb", "cc"}},      // 9 then 2
      {"aaaa\nbbbbb\ncc", 10, {"aaaa\nbbbbb", "cc"}},    // 10 exactly stays whole
      {"aaaa\nbbbbbb\ncc", 10, {"aaaa", "bbbbbb\ncc"}},  // 11 would not fit
      {"a\n\nb", 2, {"a\n", "b"}},                       // an empty line is a line
      // Code points, not bytes: five emoji fit a limit of 5.
      {"\U0001F4C8\U0001F4C8\U0001F4C8\U0001F4C8\U0001F4C8\nx",
       5,
       {"\U0001F4C8\U0001F4C8\U0001F4C8\U0001F4C8\U0001F4C8", "x"}},
  };
  for (const auto& c : cases) {
    const auto pieces = split_message(c.text, c.limit);
    EXPECT_EQ(pieces, c.expected) << c.text;
    // Cut only at line ends: the line feeds of the cuts give the text back.
    EXPECT_EQ(joined(pieces), c.text) << c.text;
  }
}

TEST(SplitMessage, CutsALineLongerThanTheLimitWithinIt) {
  EXPECT_EQ(split_message("0123456789abc\nd", 5),
            (std::vector<std::string>{"01234", "56789", "abc\nd"}));
  EXPECT_EQ(split_message("\u2500\u2500\u2500\u2500\u2500\u2500\u2500", 3),
            (std::vector<std::string>{"\u2500\u2500\u2500", "\u2500\u2500\u2500", "\u2500"}));
}

TEST(SplitMessage, DefaultsToTheListingsLimit) {
  // 40 lines of 99 characters: 19 lines with their line feeds make 1,899 code points, a 20th
  // would make 1,999.
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::string(99, 'x');
  const auto pieces = split_message(text);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 19u * 100u - 1u);
  EXPECT_EQ(pieces[2].size(), 2u * 100u - 1u);
}

}  // namespace
}  // namespace leap
