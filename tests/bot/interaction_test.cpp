// Reading a verified interaction and turning it into a request of the library.
#include "leap_bot/interaction.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "leap_bot/command.hpp"

namespace leap_bot {
namespace {

using nlohmann::json;

// Builds a command as sent from a server, where the user sits inside member. The token holds a
// dot, a hyphen and an underscore, which the reader has to accept.
json command(const std::string& name, json options) {
  return {{"id", "42"},
          {"application_id", "7"},
          {"type", 2},
          {"token", "aW50ZXJhY3Rpb24.tok-en_1"},
          {"member", {{"user", {{"id", "99"}}}}},
          {"data", {{"name", name}, {"options", std::move(options)}}}};
}

// EXPECT does not end the test, so a refused body is reported with its reason and yields an empty
// Interaction, where std::get would throw.
Interaction parsed(const json& body) {
  auto read = parse_interaction(body.dump());
  EXPECT_TRUE(std::holds_alternative<Interaction>(read))
      << (std::holds_alternative<ParseError>(read) ? std::get<ParseError>(read).reason : "");
  return std::holds_alternative<Interaction>(read) ? std::get<Interaction>(read) : Interaction{};
}

TEST(ParseInteraction, ReadsTheFieldsAndOptionTypes) {
  const auto interaction = parsed(command(
      "leap",
      json::array({{{"name", "symbol"}, {"type", 3}, {"value", "nvda"}},
                   {{"name", "strike"}, {"type", 10}, {"value", 152.5}},
                   {{"name", "contracts"}, {"type", 4}, {"value", 3}},
                   {{"name", "expiration"}, {"type", 3}, {"value", "2027"}, {"focused", true}}})));
  EXPECT_EQ(interaction.type, 2);
  EXPECT_EQ(interaction.id, "42");
  EXPECT_EQ(interaction.application_id, "7");
  EXPECT_EQ(interaction.user_id, "99");
  EXPECT_EQ(interaction.command_name, "leap");
  ASSERT_EQ(interaction.options.size(), 4u);
  EXPECT_EQ(std::get<std::string>(interaction.options[0].value), "nvda");
  // The option's type decides the alternative: 10 gives a double, 4 an int64_t and 3 a string.
  // std::get throws if the value was stored as another one.
  EXPECT_EQ(std::get<double>(interaction.options[1].value), 152.5);
  EXPECT_EQ(std::get<std::int64_t>(interaction.options[2].value), 3);
  EXPECT_TRUE(interaction.options[3].focused);
  EXPECT_FALSE(interaction.options[0].focused);

  // A direct message carries user, not member.
  auto direct = command("leap", json::array());
  direct.erase("member");
  direct["user"] = {{"id", "55"}};
  EXPECT_EQ(parsed(direct).user_id, "55");
}

TEST(ParseInteraction, RefusesWhatIsNotAnInteractionOfOurs) {
  // Sets one top-level field of an otherwise good command, so that field alone is the reason for
  // the refusal.
  auto with = [](const char* field, json value) {
    auto body = command("leap", json::array());
    body[field] = std::move(value);
    return body.dump();
  };
  // The cases go from text that is not a JSON object, through a type that is a string or unknown,
  // to single bad fields. A token may not be empty, 1001 characters long or contain "/" or "?",
  // which would change the URL it goes into. An id has to be all digits, and a command name of 33
  // characters is one past Discord's limit.
  const std::string cases[] = {
      "",
      "not json",
      "[1,2]",
      R"({"type":"2"})",
      R"({"type":9,"id":"1","token":"t"})",
      R"({"type":0})",
      with("token", "../../users/@me"),
      with("token", "a/b"),
      with("token", "a?b"),
      with("token", ""),
      with("token", std::string(1001, 'a')),
      with("token", 5),
      with("id", "12abc"),
      with("data", {{"name", std::string(33, 'x')}}),
  };
  for (const auto& body : cases) {
    EXPECT_TRUE(std::holds_alternative<ParseError>(parse_interaction(body))) << body;
  }
}

TEST(ParseInteraction, KeepsOptionsOfTheWrongTypeAsAbsentValues) {
  // Values are not converted to fit: the string "150" does not become a number and 1.5 is not cut
  // to 1. A boolean, type 5, gives no value either.
  const auto interaction =
      parsed(command("leap", json::array({{{"name", "strike"}, {"type", 10}, {"value", "150"}},
                                          {{"name", "contracts"}, {"type", 4}, {"value", 1.5}},
                                          {{"name", "symbol"}, {"type", 5}, {"value", true}},
                                          "not an object"})));
  // Four entries go in and three come out, since the bare string is dropped. The others keep their
  // names with std::monostate as value, so one bad option does not refuse the whole interaction.
  ASSERT_EQ(interaction.options.size(), 3u);
  for (const auto& option : interaction.options) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(option.value)) << option.name;
  }
}

TEST(ReadCommand, ChoosesListingEvaluationOrComparison) {
  // Goes the whole way from JSON through parse_interaction to read_command, so the options arrive
  // as they would from Discord.
  auto leap = [](json options) { return read_command(parsed(command("leap", options))); };
  const json symbol = {{"name", "symbol"}, {"type", 3}, {"value", "nvda"}};
  const json strike = {{"name", "strike"}, {"type", 10}, {"value", 150}};
  const json expiration = {{"name", "expiration"}, {"type", 3}, {"value", " 2027-01-15 "}};
  const json contracts = {{"name", "contracts"}, {"type", 4}, {"value", 2}};

  const auto listing = leap(json::array({symbol}));
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(listing));
  // The symbol is passed on as typed. Folding its case is left to request_key, which the last test
  // covers.
  EXPECT_EQ(std::get<ListingRequest>(std::get<CommandRequest>(listing)).symbol, "nvda");

  const auto evaluation = leap(json::array({symbol, strike, expiration}));
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(evaluation));
  // Two variants are nested here: the outer one tells a request from a usage error, the inner one
  // which kind of request it is.
  const auto& request = std::get<EvaluationRequest>(std::get<CommandRequest>(evaluation));
  EXPECT_EQ(request.strike, 150.0);
  // The option was sent with a space on either side, and both are trimmed.
  EXPECT_EQ(request.expiration, "2027-01-15");
  // No contracts option was sent, so the count falls back to 1.
  EXPECT_EQ(request.contracts, 1);

  const auto two = leap(json::array({symbol, strike, expiration, contracts}));
  EXPECT_EQ(std::get<EvaluationRequest>(std::get<CommandRequest>(two)).contracts, 2);

  const auto compare = read_command(parsed(command("leap-compare", json::array({symbol}))));
  EXPECT_EQ(std::get<ComparisonRequest>(std::get<CommandRequest>(compare)).symbol, "nvda");
}

TEST(ReadCommand, AnswersIncompleteCommandsWithWhatIsMissingAndTheForm) {
  const json symbol = {{"name", "symbol"}, {"type", 3}, {"value", "nvda"}};
  const json strike = {{"name", "strike"}, {"type", 10}, {"value", 150}};
  const json expiration = {{"name", "expiration"}, {"type", 3}, {"value", "2027-01-15"}};
  const json contracts = {{"name", "contracts"}, {"type", 4}, {"value", 2}};
  struct Case {
    std::string name;
    json options;
    std::string starts;
  };
  // Each row leaves out something different. Contracts alone ask for both a strike and an
  // expiration, a symbol of blanks counts as missing, and an unknown command is refused even with
  // a good symbol.
  const Case cases[] = {
      {"leap", json::array({symbol, strike}), "The expiration is missing."},
      {"leap", json::array({symbol, expiration}), "The strike is missing."},
      {"leap", json::array({symbol, contracts}), "Contracts need a strike and an expiration."},
      {"leap", json::array({strike, expiration}), "The symbol is missing."},
      {"leap", json::array({{{"name", "symbol"}, {"type", 3}, {"value", "  "}}}),
       "The symbol is missing."},
      {"leap-compare", json::array(), "The symbol is missing."},
      {"leapfrog", json::array({symbol}), "This command is not known here."},
  };
  for (const auto& c : cases) {
    const auto read = read_command(parsed(command(c.name, c.options)));
    ASSERT_TRUE(std::holds_alternative<UsageError>(read)) << c.starts;
    const auto& text = std::get<UsageError>(read).text;
    EXPECT_TRUE(text.starts_with(c.starts)) << text;
    // For /leap the reply must also hold the form of use after the sentence on what is missing.
    if (c.name == "leap") {
      EXPECT_NE(text.find("`/leap symbol strike expiration"), std::string::npos);
    }
  }
}

TEST(ReadCommand, AnswersASymbolPastTheLimitThatItIsTooLong) {
  const std::string leap_too_long =
      "The symbol is too long: 20 characters at most. Use `/leap symbol` for the LEAP listing, "
      "or `/leap symbol strike expiration [contracts]` to evaluate one call (expiration as "
      "YYYY-MM-DD).";
  const std::string compare_too_long =
      "The symbol is too long: 20 characters at most. Use `/leap-compare symbol`.";
  std::string accented;  // 21 code points in 42 bytes
  // This letter takes two bytes in UTF-8, so the limit of 20 has to count code points. Cutting two
  // bytes off the front later removes one whole letter and leaves exactly 20.
  for (int i = 0; i < 21; ++i) accented += "\u00C9";
  struct Case {
    std::string command;
    std::string symbol;
    std::string answer;  // empty: read as a request
  };
  // 20 characters pass and 21 do not. 6000 and 6001 get the same answer, so a symbol too long for
  // the reader to keep is still reported as too long and not as missing.
  const Case cases[] = {
      {"leap", std::string(6000, 'A'), leap_too_long},
      {"leap", std::string(6001, 'A'), leap_too_long},  // past what the reader keeps at all
      {"leap", std::string(21, 'A'), leap_too_long},
      {"leap", accented, leap_too_long},
      {"leap-compare", std::string(6000, 'A'), compare_too_long},
      {"leap-compare", std::string(7000, 'B'), compare_too_long},
      {"leap", "  " + std::string(20, 'A') + "\t ", ""},  // white space around is not counted
      {"leap", accented.substr(2), ""},                   // 20 code points in 40 bytes
      {"leap-compare", std::string(20, 'A'), ""},
  };
  for (const auto& c : cases) {
    const auto read = read_command(parsed(
        command(c.command, json::array({{{"name", "symbol"}, {"type", 3}, {"value", c.symbol}}}))));
    // An accepted symbol is only checked to give a request, while a refused one must match the
    // whole reply, including the form of use of its own command.
    if (c.answer.empty()) {
      EXPECT_TRUE(std::holds_alternative<CommandRequest>(read)) << c.symbol;
    } else {
      ASSERT_TRUE(std::holds_alternative<UsageError>(read)) << c.symbol.size();
      EXPECT_EQ(std::get<UsageError>(read).text, c.answer) << c.symbol.size();
    }
  }
}

// Requests with equal keys share one library call and its answer. A key that left out a field
// would hand one user the answer to another's question; one that kept the typed case would only
// cost extra calls.
TEST(RequestKey, SameAnswerSameKeyAndNothingElse) {
  const std::string listing = request_key(ListingRequest{" nvda "});
  EXPECT_EQ(listing, request_key(ListingRequest{"NVDA"}));
  // The kind of request is part of the key, as a listing and a comparison of one symbol have
  // different answers.
  EXPECT_NE(listing, request_key(ComparisonRequest{"NVDA"}));
  EXPECT_NE(listing, request_key(ListingRequest{"NVD"}));

  // Later checks change one field at a time. The last pair shows why lengths lead the fields:
  // joined by plain colons, symbol "A:1" with strike 2 and symbol "A" with strike 1 and expiration
  // "2:X" would both begin A:1:2:X.
  const auto evaluation = request_key(EvaluationRequest{"nvda", 150, "2027-01-15", 2});
  EXPECT_EQ(evaluation, request_key(EvaluationRequest{"NVDA", 150.0, "2027-01-15", 2}));
  EXPECT_NE(evaluation, request_key(EvaluationRequest{"NVDA", 150.5, "2027-01-15", 2}));
  EXPECT_NE(evaluation, request_key(EvaluationRequest{"NVDA", 150, "2027-01-16", 2}));
  EXPECT_NE(evaluation, request_key(EvaluationRequest{"NVDA", 150, "2027-01-15", 3}));
  // Field boundaries cannot be forged by what is typed into a field.
  EXPECT_NE(request_key(EvaluationRequest{"A:1", 2, "X", 1}),
            request_key(EvaluationRequest{"A", 1, "2:X", 1}));
  // Keyed as the library normalises: what it answers alike shares a key, nothing else.
  EXPECT_EQ(symbol_key("\u00e9x"), "\u00c9X");
  // The no-break space in front and the plain space behind are both trimmed, and the sharp s
  // becomes two letters in upper case, which a fold of ASCII letters alone would not do.
  EXPECT_EQ(symbol_key("\u00a0stra\u00dfe "), "STRASSE");
  // Only the ends are trimmed: a space inside the symbol stays and makes it a different one.
  EXPECT_NE(symbol_key("NVDA"), symbol_key("NVD A"));
}

}  // namespace
}  // namespace leap_bot
