// The real leap-bot over loopback between the two stand-ins: Discord (signing interactions,
// recording webhook calls) and the market data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <future>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <leap/quote_text.hpp>
#include <leap_chart/leap_chart.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bot_process.hpp"
#include "fake_discord.hpp"
#include "leap_bot/comparison_answer.hpp"
#include "leap_common/dates.hpp"
#include "leap_detail/unicode.hpp"
#include "market_fixture.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using fake_discord::CommandOption;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// Discord's form for a bot's agent, with the version the build was made as.
constexpr const char* kBotUserAgent = "DiscordBot (https://example.com/leap-bot, " LEAP_VERSION ")";

// NVDA as in the demo; MANY with 30 LEAP expirations, a listing of two messages; DOWN whose
// expirations always fail.
json scenario() {
  // json::parse throws when the file is absent or not JSON, so a bad path fails the fixture's
  // constructor instead of showing up later as an unknown symbol.
  std::ifstream file(LEAP_DEMO_SCENARIO);
  json demo = json::parse(file);
  // A deep copy, like the other symbols below: changing its expirations or faults leaves NVDA
  // itself as the demo has it.
  json many = demo["symbols"]["NVDA"];
  many["expirations"] = json::array();
  // The offsets run 280, 294, and so on up to 280 + 14 * 29 = 686. The listing tests need enough
  // of them to overflow one message, and assert that there are exactly two.
  for (int i = 0; i < 30; ++i) many["expirations"].push_back(280 + 14 * i);
  demo["symbols"]["MANY"] = many;
  json down = demo["symbols"]["NVDA"];
  // The fault names only the expirations request, which is the first thing a listing needs, so no
  // part of the answer can be built.
  down["faults"] = json::array({{{"request", "expirations"}, {"kind", "malformed"}}});
  demo["symbols"]["DOWN"] = down;
  // SLOW0 to SLOW23: a market that takes 15 s for each list of expirations.
  json slow = demo["symbols"]["NVDA"];
  slow["faults"] =
      json::array({{{"request", "expirations"}, {"kind", "slow"}, {"delay_ms", 15000}}});
  // One symbol per command: answers are shared by symbol, so 24 commands for a single slow symbol
  // would not keep all the workers and the queue busy.
  for (int i = 0; i < 24; ++i) demo["symbols"]["SLOW" + std::to_string(i)] = slow;
  return demo;
}

// Dates are counted from the local day of the run, so that the tests do not expire as a fixed date
// would.
std::string in_days(int days) {
  return leap::format_iso_date(leap::add_days(leap::today_local(), days));
}

std::vector<std::string> contents(const std::vector<fake_discord::RecordedCall>& calls) {
  std::vector<std::string> seen;
  for (const auto& call : calls) seen.push_back(call.payload.value("content", "<none>"));
  return seen;
}

// Each test gets its own market, its own Discord and its own bot process. A test sends a signed
// interaction, checks the immediate HTTP answer, then waits for the webhook calls recorded under
// that interaction's token. The expected texts are mostly made by calling the leap library in the
// test process, so it and the bot have to read the same market.
class BotEndToEnd : public ::testing::Test {
 protected:
  // The bot starts last, since its environment holds the addresses of the other servers.
  // started_api() starts Discord while that list is being built, so its URL exists before the
  // process does. Port 0 lets the system pick a free port, which the tests then learn through
  // bot.endpoint() and bot.base().
  BotEndToEnd()
      : market(scenario().dump()),
        installed(market.client),
        bot(LEAP_BOT_PATH, {{"LEAP_BOT_PUBLIC_KEY", discord.public_key_hex()},
                            {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
                            {"LEAP_BOT_API_URL", started_api()},
                            {"LEAP_MARKET_DATA_URL", market.server.url()},
                            {"LEAP_BOT_LISTEN", "127.0.0.1:0"}}) {}
  // The bot is stopped before its log is read, so lines written while it shuts down are checked
  // too. Some tests have already stopped it, so stop() has to bear a second call.
  ~BotEndToEnd() override {
    bot.stop();
    // No secret in what the bot logged.
    for (const auto& call : discord.calls()) {
      // Every string contains the empty string, so a call recorded without a token would fail the
      // check below for no reason.
      if (!call.token.empty()) {
        EXPECT_THAT(bot.log(), Not(HasSubstr(call.token)));
      }
    }
  }

  // Runs inside the constructor's initializer list, so it may touch only members declared before
  // bot.
  std::string started_api() {
    discord.start();
    return discord.api_url();
  }
  // For interactions the bot should accept: any status but 200 fails the test, and requests meant
  // to be refused go through discord.send directly. A body that is not JSON gives a discarded
  // value, which equals nothing, so the caller's comparison fails without an exception.
  json send(const json& interaction) {
    const auto sent = discord.send(bot.endpoint(), interaction);
    EXPECT_EQ(sent.status, 200) << sent.body;
    return json::parse(sent.body, nullptr, false);
  }
  // Every call gets a fresh id, 1800000000000000001 for the first, because the bot treats a
  // repeated id as a replay. The counter is a plain int, so call this from the test's own thread
  // only. The token is the key under which the later messages are found.
  json command(const std::string& token, const std::string& name,
               std::vector<CommandOption> options,
               const std::string& user = "1700000000000000001") {
    return send(fake_discord::command_interaction(std::to_string(1800000000000000000ULL + ++serial),
                                                  token, user, name, options));
  }
  // The accepted messages of a token, once `count` have come.
  std::vector<fake_discord::RecordedCall> messages(const std::string& token, std::size_t count) {
    // ASSERT cannot be used in a function that returns a value, so after a timeout this returns
    // whatever has come. Callers that index the result assert its size first.
    EXPECT_TRUE(discord.wait_for_messages(token, count, 20s)) << token;
    return fake_discord::accepted(discord.calls_for(token));
  }

  // The order matters: members are built from top to bottom and destroyed in reverse, so the
  // servers are there before the bot starts and outlive it.
  leap::testing::LoopbackMarket market;
  leap::testing::InstalledClient installed;
  fake_discord::FakeDiscord discord;
  testing::BotProcess bot;
  int serial = 0;
};

// Each request below is wrong in one respect, so its status tells which check stopped it. The
// counts at the end show that none of them led to a market request or a webhook call.
TEST_F(BotEndToEnd, AnswersPingHealthAndRefusesHostileRequestsWithoutWork) {
  EXPECT_EQ(send(fake_discord::ping_interaction()), json::parse(R"({"type":1})"));

  httplib::Client client(bot.base());
  const auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, "ok");
  // A known path with the wrong method gives 405, an unknown path 404.
  EXPECT_EQ(client.Get("/interactions")->status, 405);
  EXPECT_EQ(client.Post("/healthz", "", "text/plain")->status, 405);
  EXPECT_EQ(client.Get("/")->status, 404);
  EXPECT_EQ(client.Post("/interactions/../x", "{}", "application/json")->status, 404);

  const json listing =
      fake_discord::command_interaction("1", "tokA", "2", "leap", {{"symbol", "NVDA"}});
  // Serialized once and kept, because the signature covers the exact bytes together with the
  // timestamp.
  const std::string body = listing.dump();
  const std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
  EXPECT_EQ(client.Post("/interactions", body, "application/json")->status, 401);
  // The added newline leaves the JSON valid and its meaning unchanged, yet the request is refused:
  // the signature is checked against the raw bytes, not the parsed value.
  EXPECT_EQ(client
                .Post("/interactions",
                      {{"X-Signature-Ed25519", discord.sign(stamp, body)},
                       {"X-Signature-Timestamp", stamp}},
                      body + "\n", "application/json")
                ->status,
            401);
  // Dated ten minutes back, to show that an old timestamp is refused even from the real sender.
  EXPECT_EQ(discord.send(bot.endpoint(), listing, std::stoll(stamp) - 600).status, 401);
  // 102,400 bytes with a matching signature, so that size is the only reason left for refusing it.
  const std::string huge(100 * 1024, ' ');
  const auto too_big = client.Post(
      "/interactions",
      {{"X-Signature-Ed25519", discord.sign(stamp, huge)}, {"X-Signature-Timestamp", stamp}}, huge,
      "application/json");
  ASSERT_TRUE(too_big);
  EXPECT_EQ(too_big->status, 413);
  // Signed correctly, so it passes the signature check and fails at parsing: 400 and not 401.
  const std::string not_json = "{\"type\":2,";
  EXPECT_EQ(client
                .Post("/interactions",
                      {{"X-Signature-Ed25519", discord.sign(stamp, not_json)},
                       {"X-Signature-Timestamp", stamp}},
                      not_json, "application/json")
                ->status,
            400);
  EXPECT_EQ(discord.send(bot.endpoint(), json{{"type", 3}, {"id", "1"}, {"token", "t"}}).status,
            400);
  // A signed command with an unknown name is no protocol error: it gets status 200, checked in
  // send(), and an immediate message in place of a deferred one.
  const auto unknown = command("tokB", "leap-now", {{"symbol", "NVDA"}});
  EXPECT_EQ(unknown["type"], 4);

  std::this_thread::sleep_for(300ms);  // room for any (wrong) work to show
  EXPECT_EQ(market.server.stats().requests, 0);
  EXPECT_TRUE(discord.calls().empty());
}

// Follows one listing from the deferred answer to its messages, then asks for it again as another
// user to show that the market data is reused.
TEST_F(BotEndToEnd, ALongListingArrivesAsOneEditAndOneFollowUpAndIsShared) {
  EXPECT_EQ(command("list1", "leap", {{"symbol", "many"}}), json::parse(R"({"type":5})"));
  const auto received = messages("list1", 2);
  // Made in this process from the same market, so the test compares whole texts without holding a
  // copy of them.
  const auto expected = leap::format_leap_result(leap::list_leap_expirations("MANY"));
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(contents(received), expected);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].kind, "edit");
  EXPECT_EQ(received[0].method, "PATCH");
  EXPECT_EQ(received[1].kind, "followup");
  EXPECT_EQ(received[1].method, "POST");
  // The edit has to arrive first, or the second half of the listing would stand above the first.
  EXPECT_LT(received[0].at, received[1].at);
  for (const auto& call : received) {
    EXPECT_EQ(call.application_id, fake_discord::APPLICATION_ID);
    // An empty parse list tells Discord to let no text in the message ping anybody.
    EXPECT_EQ(call.payload["allowed_mentions"], json::parse(R"({"parse":[]})"));
    EXPECT_EQ(call.user_agent, kBotUserAgent);
  }

  // Asked again by someone else within the minute: the same answer, no new market request.
  const long before = market.requests("expirations");
  // The padded, differently cased symbol and the other user show that the answer is shared by the
  // cleaned-up symbol and not by who asked.
  command("list2", "leap", {{"symbol", " MANY "}}, "1700000000000000002");
  EXPECT_EQ(contents(messages("list2", 2)), expected);
  EXPECT_EQ(market.requests("expirations"), before);
}

TEST_F(BotEndToEnd, AnEvaluationCarriesTheChartByteForByte) {
  const std::string expiration = in_days(430);
  command(
      "eval", "leap",
      {{"symbol", "NVDA"}, {"strike", 150, 10}, {"expiration", expiration}, {"contracts", 2, 4}});
  const auto received = messages("eval", 1);
  const auto result = leap::evaluate_leap("NVDA", 150, expiration, 2);
  // An assertion and not an expectation, since the setup is dereferenced below to draw the chart.
  ASSERT_TRUE(result.setup) << result.error;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(contents(received), leap::format_leap_result(result));
  ASSERT_TRUE(received[0].file);
  EXPECT_EQ(received[0].file->filename, "NVDA-leap-profit-chart.png");
  EXPECT_EQ(received[0].file->content_type, "image/png");
  // Drawn a second time here and compared byte by byte, so building a chart has to be
  // deterministic: the same setup must always give the same file.
  const auto png = leap_chart::build_profit_chart(*result.setup);
  EXPECT_EQ(received[0].file->bytes, std::string(png.begin(), png.end()));
  EXPECT_EQ(received[0].payload["attachments"][0]["filename"], "NVDA-leap-profit-chart.png");
}

// AMZN is served as outside the session: after the report, a message of its own says what
// its quotes do not support; the chart is drawn at the volatility the premium implies.
TEST_F(BotEndToEnd, AClosedSessionsEvaluationSaysWhatItsQuotesDoNotSupport) {
  const std::string expiration = in_days(276);
  command("closed", "leap", {{"symbol", "AMZN"}, {"strike", 200, 10}, {"expiration", expiration}});
  const auto received = messages("closed", 2);
  const auto result = leap::evaluate_leap("AMZN", 200, expiration);
  ASSERT_TRUE(result.setup) << result.error;
  auto expected = leap::format_leap_result(result);
  // The note on the quotes is no part of format_leap_result; it is expected as a separate, last
  // message, while the chart stays on the first.
  expected.push_back(leap::quotes_text(result));
  EXPECT_EQ(contents(received), expected);
  EXPECT_THAT(expected.back(), HasSubstr("Market CLOSED"));
  ASSERT_TRUE(received[0].file);
  const auto png = leap_chart::build_profit_chart(*result.setup);
  EXPECT_EQ(received[0].file->bytes, std::string(png.begin(), png.end()));
}

// Both kinds of answer here travel in the HTTP response itself, so no webhook call may be recorded
// by the end.
TEST_F(BotEndToEnd, UsageErrorsAndAutocompleteAskWhatTheyShould) {
  const auto usage = command("usage", "leap", {{"symbol", "NVDA"}, {"strike", 150, 10}});
  EXPECT_EQ(usage["type"], 4);
  // 64 is Discord's ephemeral flag: only the user who made the mistake sees the message.
  EXPECT_EQ(usage["data"]["flags"], 64);
  EXPECT_THAT(usage["data"]["content"].get<std::string>(), HasSubstr("expiration is missing"));
  EXPECT_EQ(market.server.stats().requests, 0);

  const auto choices = send(
      fake_discord::autocomplete_interaction("5", "auto", "1700000000000000001", "leap",
                                             {{"symbol", "nvda"}, {"expiration", "", 3, true}}));
  EXPECT_EQ(choices["type"], 8);
  json expected = json::array();
  for (const auto& [date, dte] : leap::get_leap_expirations("NVDA").expirations) {
    // Shorter expirations are listed by the market but must not be offered, so the expected
    // choices leave them out.
    if (dte >= leap::MIN_LEAP_DTE) {
      expected.push_back({{"name", date + " (" + std::to_string(dte) + " DTE)"}, {"value", date}});
    }
  }
  // Without this, two empty lists would compare equal and the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(choices["data"]["choices"], expected);
  EXPECT_TRUE(discord.calls().empty());
}

// The first answer has already been deferred when the market fails, so the failure text has to
// arrive as a message of its own; otherwise the user would be left waiting.
TEST_F(BotEndToEnd, AMarketDataFailureGivesItsText) {
  command("down", "leap", {{"symbol", "DOWN"}});
  const auto received = messages("down", 1);
  const auto expected = leap::format_leap_result(leap::list_leap_expirations("DOWN"));
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_THAT(expected[0], HasSubstr(std::string(leap::DATA_UNAVAILABLE)));
  EXPECT_EQ(contents(received), expected);
}

TEST_F(BotEndToEnd, TheComparisonComesInCodeBlocksWithinTheLimit) {
  command("cmp", "leap-compare", {{"symbol", "NVDA"}});
  // The bot has read every chain once its first message is out: the comparison it is compared
  // with is read after that, so the two never compete for the market data on a busy machine.
  ASSERT_FALSE(messages("cmp", 1).empty());
  leap::LeapComparison comparison = leap::compare_leaps("NVDA");
  // A busy machine can leave a comparison incomplete. At most three are made in all, and the
  // assertion below stops the test if the last is still partial.
  for (int retry = 0; retry < 2 && leap::is_partial(comparison); ++retry) {
    comparison = leap::compare_leaps("NVDA");
  }
  ASSERT_FALSE(leap::is_partial(comparison)) << comparison.message;
  const auto pieces = leap::split_message(leap::format_comparison(comparison));
  ASSERT_GT(pieces.size(), 1u);
  const auto received = messages("cmp", pieces.size());
  ASSERT_EQ(received.size(), pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto content = received[i].payload["content"].get<std::string>();
    // The fences and their newlines add 4 + 4 = 8 characters, so a piece may have at most 1,992 to
    // stay within 2,000.
    EXPECT_EQ(content, "```\n" + pieces[i] + "\n```");
    // Counted in code points, not bytes: a character of three bytes in UTF-8 counts as one.
    EXPECT_LE(leap::code_point_length(content), 2000u);
  }
}

TEST_F(BotEndToEnd, DiscordFaultsStillDeliverOnceAndInOrder) {
  const auto expected = leap::format_leap_result(leap::list_leap_expirations("MANY"));
  // Scripted replies are used up one per call: the edit gets 429, its repeat 200, the first
  // follow-up 500. The repeated follow-up is past the end of the script and is accepted, which
  // makes four calls for two delivered messages.
  discord.script("limited", {{429, R"({"message":"You are being rate limited.","retry_after":0.3,
                                       "global":false})",
                              "1", 0},
                             {200, "", std::nullopt, 0},
                             {500, "", std::nullopt, 0}});
  command("limited", "leap", {{"symbol", "MANY"}});
  EXPECT_EQ(contents(messages("limited", 2)), expected);
  const auto all = discord.calls_for("limited");
  ASSERT_EQ(all.size(), 4u);  // 429, edit, 500, follow-up
  EXPECT_EQ(all[0].kind, "edit");
  EXPECT_EQ(all[1].kind, "edit");
  // The body's retry_after of 0.3 s is the least the bot must wait; repeating sooner would run
  // into the same limit.
  EXPECT_GE(all[1].at - all[0].at, 300ms);
  EXPECT_EQ(all[2].kind, "followup");
  EXPECT_EQ(all[3].kind, "followup");

  // The reply to the edit is held back 1.5 s. The follow-up must wait for it, and the slow edit
  // must not be taken for a lost one and posted twice.
  discord.script("slow", {{200, "", std::nullopt, 1500}});
  command("slow", "leap", {{"symbol", "MANY"}}, "1700000000000000003");
  EXPECT_EQ(contents(messages("slow", 2)), expected);

  discord.script("gone", {{404, R"({"message":"Unknown Webhook","code":10015})", std::nullopt, 0}});
  command("gone", "leap", {{"symbol", "MANY"}}, "1700000000000000004");
  // Polls for up to 100 * 20 ms = 2 s until the log shows the refusal. Only after that does the
  // pause below give a wrong follow-up time to appear.
  for (int i = 0; i < 100 && bot.log().find("answered 404") == std::string::npos; ++i) {
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(discord.calls_for("gone").size(), 1u);  // no follow-up after the refusal
  EXPECT_THAT(bot.log(), HasSubstr("answered 404"));
}

// Discord may deliver an interaction more than once. Here one comes twice in a row and another
// three times at once, and each must give the same first response and a single set of messages.
TEST_F(BotEndToEnd, AReplayedInteractionIsPostedOnceWithTheSameFirstResponse) {
  // Built by hand because command() would give every delivery a new id, and the repeated id is
  // what makes it a replay.
  const json listing = fake_discord::command_interaction(
      "1900000000000000001", "replay", "1700000000000000005", "leap", {{"symbol", "MANY"}});
  const auto first = send(listing);
  EXPECT_EQ(first, json::parse(R"({"type":5})"));
  EXPECT_EQ(send(listing), first);
  // The same body delivered three times at once.
  const json at_once = fake_discord::command_interaction(
      "1900000000000000002", "at-once", "1700000000000000006", "leap", {{"symbol", "MANY"}});
  std::vector<std::future<json>> sends;
  for (int i = 0; i < 3; ++i) {
    // launch::async forces a thread for each send; the default policy could run them one after
    // another inside get() and never make them overlap. The lambda only reads at_once, which
    // outlives the futures.
    sends.push_back(std::async(std::launch::async, [&] { return send(at_once); }));
  }
  for (auto& sent : sends) EXPECT_EQ(sent.get(), json::parse(R"({"type":5})"));

  const auto expected = leap::format_leap_result(leap::list_leap_expirations("MANY"));
  EXPECT_EQ(contents(messages("replay", 2)), expected);
  EXPECT_EQ(contents(messages("at-once", 2)), expected);
  std::this_thread::sleep_for(500ms);  // room for any (wrong) second delivery to show
  // Two calls are the edit and the follow-up of one delivery. Handling each arrival separately
  // would give four here and six for the other token.
  EXPECT_EQ(discord.calls_for("replay").size(), 2u);
  EXPECT_EQ(discord.calls_for("at-once").size(), 2u);
}

// Fills the workers and the queue, then stops the bot: every user who was promised an answer must
// be told, whether their command was running or still queued.
TEST_F(BotEndToEnd, TermUnderASlowMarketEndsWithinItsLimitAndTellsEveryUser) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 24; ++i) {  // 8 waiting on the market, 16 queued
    tokens.push_back("slow" + std::to_string(i));
    EXPECT_EQ(command(tokens.back(), "leap", {{"symbol", "SLOW" + std::to_string(i)}},
                      std::to_string(1700000000000000100ULL + i))["type"],
              5);
  }
  // Without this pause the stop could come before any worker is blocked in a market request, which
  // is the hard case here.
  std::this_thread::sleep_for(500ms);  // the workers have asked the market
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(bot.stop(60s), 0);
  // Its limit is 10 s; this bound only says that it ended on its own, long before 15 s per
  // queued answer would have.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 40s);
  // No waiting here: the process has ended, so a message not recorded by now will never come.
  for (const auto& token : tokens) {
    const auto told = fake_discord::accepted(discord.calls_for(token));
    ASSERT_EQ(told.size(), 1u) << token;
    EXPECT_EQ(told[0].kind, "edit");
    EXPECT_EQ(told[0].payload["content"], "The bot is restarting. Try again in a minute.");
  }
}

// The bot's stop reaches a comparison: once stopped, it asks the market for nothing more.
TEST_F(BotEndToEnd, AStoppedComparisonAsksTheMarketNothing) {
  std::stop_source stop;
  // Requested before the call, so even the first market request must be held back.
  // answer_comparison runs in this process, which lets the test hold the stop source itself.
  stop.request_stop();
  const long before = market.server.stats().requests;
  const auto answer = answer_comparison("NVDA", stop.get_token());
  EXPECT_EQ(market.server.stats().requests, before);
  // The user still gets one message, in plain text: a code block would mean that a table was sent.
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_THAT(answer[0].content, Not(HasSubstr("```")));
  // Shows that the silence above came from the stop and not from a market with nothing to compare.
  EXPECT_GT(answer_comparison("NVDA").size(), 1u);  // the same, not stopped: the table
  EXPECT_GT(market.server.stats().requests, before);
}

// With no command waiting, the bot must still end with exit status 0.
TEST_F(BotEndToEnd, StopsCleanlyOnTerm) {
  EXPECT_EQ(bot.stop(), 0);
}

// Needs no fixture: registering is a program run that ends by itself, without a market or a
// serving bot. The runs follow one another, so the recorded calls are in a known order: global
// first, then the guild's.
TEST(BotProgram, RegistersTheCommandSetWithTheTokenOnlyInItsHeader) {
  fake_discord::FakeDiscord discord;
  discord.start();
  const std::string token = "MTEx.secret-bot-token_value";
  const std::map<std::string, std::string> environment = {
      {"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
      {"LEAP_BOT_TOKEN", token},
      {"LEAP_BOT_API_URL", discord.api_url()}};
  const auto global = leap::testing::run_program({LEAP_BOT_PATH, {"register"}, environment});
  EXPECT_EQ(global.status, 0) << global.err;
  const auto guild =
      leap::testing::run_program({LEAP_BOT_PATH, {"register", "--guild", "1234567"}, environment});
  EXPECT_EQ(guild.status, 0) << guild.err;
  const auto calls = discord.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "PUT");
  EXPECT_EQ(calls[0].guild_id, "");
  EXPECT_EQ(calls[1].guild_id, "1234567");
  EXPECT_EQ(calls[0].authorization, "Bot " + token);
  EXPECT_EQ(calls[0].user_agent, kBotUserAgent);
  const auto& commands = calls[0].payload;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0]["name"], "leap");
  EXPECT_EQ(commands[1]["name"], "leap-compare");
  json option_names = json::array();
  for (const auto& option : commands[0]["options"]) option_names.push_back(option["name"]);
  // The order counts as well as the names: the checks below reach expiration and contracts by
  // their positions, 2 and 3.
  EXPECT_EQ(option_names, json::parse(R"(["symbol","strike","expiration","contracts"])"));
  EXPECT_EQ(commands[0]["options"][2]["autocomplete"], true);
  EXPECT_EQ(commands[0]["options"][3]["min_value"], 1);
  EXPECT_EQ(commands[0]["options"][3]["max_value"], 500);
  EXPECT_THAT(global.out, HasSubstr("Registered /leap and /leap-compare"));
  // Both output streams are searched, since a token could slip into a success message as easily as
  // into an error.
  for (const auto& run : {global, guild}) {
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(token)));
  }

  // Refusals and bad settings: a clear message naming the problem, never the token.
  const auto refused =
      leap::testing::run_program({LEAP_BOT_PATH,
                                  {"register"},
                                  {{"LEAP_BOT_APPLICATION_ID", fake_discord::APPLICATION_ID},
                                   {"LEAP_BOT_TOKEN", "x y"},
                                   {"LEAP_BOT_API_URL", discord.api_url() + "/nowhere"}}});
  // The exit status tells the cases apart: 1 when Discord refused the request, 2 when the settings
  // or arguments were rejected before one was sent.
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("Discord refused the commands (HTTP 404)"));
  // The variable is present but empty, and is reported just like one that is not set.
  const auto unset =
      leap::testing::run_program({LEAP_BOT_PATH, {"serve"}, {{"LEAP_BOT_APPLICATION_ID", ""}}});
  EXPECT_EQ(unset.status, 2);
  EXPECT_THAT(unset.err, HasSubstr("LEAP_BOT_APPLICATION_ID is not set"));
  // A guild id becomes part of the request's path, so one that is not a number has to be rejected
  // before a URL is built from it.
  const auto bad_guild =
      leap::testing::run_program({LEAP_BOT_PATH, {"register", "--guild", "../x"}, environment});
  EXPECT_EQ(bad_guild.status, 2);
  // Still the two calls from the successful runs: none of the failing ones got a command set
  // recorded.
  EXPECT_EQ(discord.calls().size(), 2u);
}

}  // namespace
}  // namespace leap_bot
