/*
 * Checks which of three results parse_command_line gives for the words after the program name: a
 * call for help, an invocation with its mode and guild, or an error with its exact text.
 */
#include "leap_bot/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leap_bot {
namespace {

TEST(CommandLine, ReadsServeRegisterAndTheirMistakes) {
  using Words = std::vector<std::string>;
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"register", "-h"})));
  // Help wins wherever it stands, even behind a word that is no mode.
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"nonsense", "--help"})));

  for (const Words& serve : {Words{}, Words{"serve"}}) {
    const auto line = parse_command_line(serve);
    // Has to stop the test on failure, since std::get throws when the variant holds another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<Invocation>(line));
    EXPECT_EQ(std::get<Invocation>(line).mode, Mode::serve);
  }
  const auto everywhere = parse_command_line({"register"});
  ASSERT_TRUE(std::holds_alternative<Invocation>(everywhere));
  EXPECT_EQ(std::get<Invocation>(everywhere).mode, Mode::register_commands);
  // Without --guild the field stays empty.
  EXPECT_EQ(std::get<Invocation>(everywhere).guild, "");
  const auto one_server = parse_command_line({"register", "--guild", "123456789012345678"});
  ASSERT_TRUE(std::holds_alternative<Invocation>(one_server));
  EXPECT_EQ(std::get<Invocation>(one_server).guild, "123456789012345678");

  // A --guild with no value after it is reported as an unexpected argument, the same as a --guild
  // after serve.
  const std::vector<std::pair<Words, std::string>> mistakes = {
      {{"register", "--guild", "12a"}, "--guild takes the server's id: decimal digits"},
      {{"register", "--guild"}, "unexpected argument '--guild'"},
      {{"serve", "--guild", "1"}, "unexpected argument '--guild'"},
      {{"start"}, "unexpected argument 'start'"},
  };
  for (const auto& [words, problem] : mistakes) {
    const auto line = parse_command_line(words);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(line)) << problem;
    EXPECT_EQ(std::get<CommandLineError>(line).problem, problem);
  }
}

}  // namespace
}  // namespace leap_bot
