// leap-cli as a user runs it: a child process against the local market-data server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/leap.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "leap_common/dates.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/unicode.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the built leap-cli as a child process and checks its output streams, exit status and, for
// some tests, its time and memory. The expected text or JSON mostly comes from calling the library
// in this process against the same loopback server, so the program and the library see the same
// market. Usage errors must end with status 2, data problems and failed writes with status 1.
// Later tests serve slow, absurd or failing answers through hand-built scenarios for a symbol
// called ODD, and set the call time limit through the environment, which the child inherits.
struct CliRun : Finished {
  // Filled in only when run_cli gets a memory limit and 0 otherwise, so a test that checks the
  // peak must pass `memory_kb`.
  long peak_kb = 0;  // the child's largest resident set
  // Wall-clock time from just before the start to the collected exit, so it includes starting the
  // process and, under a memory limit, time(1) and the shell.
  double seconds = 0.0;
};

// Binary mode keeps the bytes of a PNG as they are. A file that cannot be opened gives the empty
// string, the same as an empty file, so callers check the size or content before relying on it.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs leap-cli with `arguments`, its market data from `base_url`; with `memory_kb`, under
// `ulimit -v` of that many KiB.
CliRun run_cli(const std::vector<std::string>& arguments, const std::string& base_url,
               std::optional<long> memory_kb = std::nullopt) {
  // The process id in the name keeps test programs running at the same time apart. Runs inside one
  // process share the path, which works because each run finishes and removes the folder before
  // the next starts.
  const auto folder =
      std::filesystem::temp_directory_path() / ("leap-cli-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto peak_path = folder / "peak";
  // The child gets its market data address only through this environment entry; the library client
  // installed in the test process has no effect on it.
  Command command{LEAP_CLI_PATH, arguments, {{"LEAP_MARKET_DATA_URL", base_url}}};
  if (memory_kb) {
    // time(1) starts the program from a small process of its own, so that its peak is the
    // program's and not this test's (a spawned process keeps its parent's peak).
    std::vector<std::string> words = {
        "-f",
        "%M",
        "-o",
        peak_path.string(),
        "/bin/sh",
        "-c",
        "ulimit -v " + std::to_string(*memory_kb) + " && exec \"$0\" \"$@\"",
        LEAP_CLI_PATH};
    // In `sh -c script word...` the first word after the script becomes $0, here the program's
    // path, and these become "$@", so a symbol with spaces or control characters reaches leap-cli
    // unsplit. The `exec` replaces the shell with the program, which keeps the limit set just
    // before.
    words.insert(words.end(), arguments.begin(), arguments.end());
    command.program = "/usr/bin/time";
    command.arguments = words;
  }

  // The steady clock does not jump when the system time is adjusted, so a bound on `seconds`
  // holds.
  const auto started = std::chrono::steady_clock::now();
  // The braces fill the base part first, then `peak_kb` and `seconds`; a field added to CliRun
  // ahead of these two would shift the values.
  CliRun run{run_program(command), 0, 0.0};
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (memory_kb) {
    // After a line about a non-zero status, if any.
    const std::string peak = read_file(peak_path);
    // The search starts before the final newline, so it finds the one in front of the last line.
    // For "status line\n5120\n" it stops after "status line" and atol reads 5120; for "5120\n" it
    // finds nothing and reading starts at 0. The size check keeps `size - 2` from wrapping round
    // on a file of fewer than two bytes, and an empty file gives a peak of 0.
    const auto last_line = peak.find_last_of('\n', peak.size() >= 2 ? peak.size() - 2 : 0);
    run.peak_kb = std::atol(peak.c_str() + (last_line == std::string::npos ? 0 : last_line + 1));
  }
  // Comes after the peak is read, since the file lies in this folder.
  std::filesystem::remove_all(folder);
  return run;
}

// The text leap-cli must print for these messages: each ends with a newline and an empty line
// stands between two. {"a", "b"} becomes "a\n\nb\n", and an empty list becomes the empty string.
std::string printed(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += (all.empty() ? "" : "\n") + text + "\n";
  return all;
}

// Scenarios list expirations as days ahead while the command line wants a date. This turns the
// same number into an ISO date counted from the local day at the moment of the call.
std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

// The path is a build definition. The text goes to the server unparsed, except where a test
// changes a field of it first.
std::string demo_scenario() {
  std::ifstream file(LEAP_DEMO_SCENARIO);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One server answers both sides: the child through `market.server.url()` and the library calls of
// the test through the installed client. That is why a test can compare whole outputs without
// writing the figures down.
class LeapCli : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order of this list, so `market`
  // must stay declared above `installed`, which takes its client.
  LeapCli() : market(demo_scenario()), installed(market.client) {}
  LoopbackMarket market;
  // Declared last and so destroyed first, while the client it was given still exists.
  InstalledClient installed;
};

// The symbol is typed in lower case for both the program and the library, so this also covers the
// way a typed symbol is normalised.
TEST_F(LeapCli, PrintsAnEvaluationExactlyAsFormatted) {
  const auto run = run_cli({"nvda", "150", in_days(430), "2"}, market.server.url());
  const auto expected = evaluate_leap("nvda", 150, in_days(430), 2);
  ASSERT_TRUE(expected.setup) << expected.error;
  EXPECT_EQ(run.out, printed(format_leap_result(expected)));
  EXPECT_EQ(run.status, 0);
}

TEST_F(LeapCli, WritesTheChartOfAnEvaluatedContract) {
  // The test needs a folder of its own, because run_cli deletes the one it uses before it returns.
  const auto folder =
      std::filesystem::temp_directory_path() / ("leap-cli-chart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto chart = folder / "nvda.png";
  const auto run =
      run_cli({"NVDA", "150", in_days(430), "--chart", chart.string()}, market.server.url());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto expected = evaluate_leap("NVDA", 150, in_days(430));
  EXPECT_EQ(run.out, printed(format_leap_result(expected)));
  const std::string png = read_file(chart);
  ASSERT_GT(png.size(), 1000u);
  // The signature takes bytes 0 to 7, the header chunk's length and type take 8 to 15, so the
  // width starts at byte 16. The expected bytes read 0x0730 = 1840 and 0x05a6 = 1446. That string
  // needs its explicit length of 10, since it begins with a zero byte.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: 1840 x 1446, 8-bit truecolour.
  EXPECT_EQ(png.substr(16, 10), std::string("\0\0\x07\x30\0\0\x05\xa6\x08\x02", 10));

  // A contract that is not listed has no chart: nothing is written.
  const auto missing = folder / "none.png";
  // Uses the `--chart=FILE` spelling, where the first run used `--chart FILE`; both forms are
  // accepted.
  const auto error_run =
      run_cli({"NVDA", "151.5", in_days(430), "--chart=" + missing.string()}, market.server.url());
  EXPECT_EQ(error_run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A file that cannot be written is reported after the report itself.
  const auto unwritable = folder / "no-such-folder" / "x.png";
  const auto failed =
      run_cli({"NVDA", "150", in_days(430), "--chart", unwritable.string()}, market.server.url());
  EXPECT_EQ(failed.status, 1);
  // The arguments differ from the first run's only in the chart's path, so the report must be byte
  // for byte the same although the status turns to 1.
  EXPECT_EQ(failed.out, run.out);
  EXPECT_THAT(failed.err, HasSubstr("could not write the chart"));
  std::filesystem::remove_all(folder);
}

TEST_F(LeapCli, PrintsAListingExactlyAsFormatted) {
  const auto run = run_cli({"NVDA"}, market.server.url());
  const auto expected = list_leap_expirations("NVDA");
  // A listing without references would compare two error texts and prove nothing about listings,
  // hence the stop here.
  ASSERT_TRUE(expected.references) << expected.error;
  EXPECT_EQ(run.out, printed(format_leap_result(expected)));
  EXPECT_EQ(run.status, 0);
}

TEST_F(LeapCli, AnswersDataProblemsWithTheErrorTextAndStatusOne) {
  // An unknown symbol, a strike and a date that are not listed, and a day that is not in the
  // calendar. The last has the form of a date, so the program must treat it as a data problem with
  // status 1 and not as a usage error with status 2.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"NOSUCH"},
                                             {"NVDA", "151", in_days(430)},
                                             {"NVDA", "150", in_days(431), "3"},
                                             {"NVDA", "150", "2027-02-30"}}) {
    const auto run = run_cli(arguments, market.server.url());
    // The number of arguments picks the library call the program should have made: one lists,
    // three evaluate a single contract, four pass the count on.
    const auto expected = arguments.size() == 1
                              ? list_leap_expirations(arguments[0])
                              : evaluate_leap(arguments[0], std::stod(arguments[1]), arguments[2],
                                              arguments.size() == 4 ? std::stoi(arguments[3]) : 1);
    ASSERT_FALSE(expected.error.empty());
    EXPECT_EQ(run.out, printed(format_leap_result(expected))) << arguments[0];
    EXPECT_THAT(run.out, StartsWith("❌ "));
    EXPECT_EQ(run.status, 1) << arguments[0];
  }
}

TEST(LeapCliTexts, SeparatesSeveralTextsWithAnEmptyLine) {
  // Forty LEAP expirations make a listing too long for one text.
  nlohmann::json expirations = nlohmann::json::array();
  // Weekly dates from 280 to 280 + 7 x 39 = 553 days ahead.
  for (int i = 0; i < 40; ++i) expirations.push_back(280 + 7 * i);
  const nlohmann::json scenario = {
      {"symbols",
       {{"MANY",
         {{"price", 50.0},
          {"closes", {50.0}},
          {"expirations", expirations},
          {"chain_model", {{"strikes", {40, 60, 5}}, {"iv", 0.35}}}}}}}};
  LoopbackMarket market(scenario.dump());
  InstalledClient installed(market.client);

  const auto run = run_cli({"MANY"}, market.server.url());
  const auto texts = format_leap_result(list_leap_expirations("MANY"));
  // With a single text there would be no separator to check, and `texts[1]` below would be out of
  // range.
  ASSERT_GT(texts.size(), 1u);
  EXPECT_THAT(run.out, StartsWith(texts[0] + "\n\n" + texts[1] + "\n"));
  EXPECT_EQ(run.out, printed(texts));
  EXPECT_EQ(run.status, 0);
}

struct UsageCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters and digits.
  const char* name;
  std::vector<std::string> arguments;
  // Only the start of the message after "leap-cli: ". A row may stop in mid-sentence, as "expected
  // 1, 3 or 4" does for five arguments.
  const char* problem;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of the bytes of the struct.
void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.name;
}

// Has no server and no installed client, unlike LeapCli, since these runs must end before they ask
// for data.
class LeapCliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(LeapCliUsage, IsRefusedWithTheUsageOnStandardError) {
  // No server: a usage error must not reach for market data.
  const auto run = run_cli(GetParam().arguments, "http://127.0.0.1:9");
  // Status 2 sets a wrong command line apart from a data problem, which gives 1. Standard output
  // must stay empty so that a script reading it never takes the usage for an answer.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith(std::string("leap-cli: ") + GetParam().problem));
  EXPECT_THAT(run.err, HasSubstr("usage: leap-cli SYMBOL\n"));
}

// The rows sit just outside the accepted ranges: 0 and 501 contracts for a range of 1 to 500, and
// a yield of 20.01 for 0 to 20. Others give options that do not go together or are repeated;
// `--chart=a --chart b` shows that the two spellings count as the same option.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, LeapCliUsage,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "a symbol is needed"},
        UsageCase{"TwoArguments", {"NVDA", "150"}, "expected 1, 3 or 4 arguments, got 2"},
        UsageCase{"FiveArguments", {"NVDA", "150", "2027-01-15", "2", "x"}, "expected 1, 3 or 4"},
        UsageCase{"StrikeNotANumber", {"NVDA", "abc", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"StrikeZero", {"NVDA", "0", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"StrikeNegative", {"NVDA", "-5", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"StrikeWithUnit", {"NVDA", "150$", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"StrikeNotFinite", {"NVDA", "inf", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"StrikeNan", {"NVDA", "nan", "2027-01-15"}, "STRIKE must be a positive"},
        UsageCase{"CountZero", {"NVDA", "150", "2027-01-15", "0"}, "CONTRACTS must be"},
        UsageCase{"CountTooLarge", {"NVDA", "150", "2027-01-15", "501"}, "CONTRACTS must be"},
        UsageCase{"CountFraction", {"NVDA", "150", "2027-01-15", "1.5"}, "CONTRACTS must be"},
        UsageCase{"CountNotANumber", {"NVDA", "150", "2027-01-15", "two"}, "CONTRACTS must be"},
        UsageCase{"UnknownOption", {"NVDA", "--frobnicate"}, "unknown option '--frobnicate'"},
        UsageCase{"ChartWithoutFile", {"NVDA", "150", "2027-01-15", "--chart"}, "--chart needs a"},
        UsageCase{"ChartEmptyFile", {"NVDA", "150", "2027-01-15", "--chart="}, "--chart needs a"},
        UsageCase{"ChartTwice",
                  {"NVDA", "150", "2027-01-15", "--chart=a", "--chart", "b"},
                  "--chart is given twice"},
        UsageCase{"ChartOfAListing", {"NVDA", "--chart", "x.png"}, "--chart needs a contract"},
        UsageCase{"CompareWithAContract",
                  {"NVDA", "150", "2027-01-15", "--compare"},
                  "--compare takes only a SYMBOL"},
        UsageCase{"CompareWithAChart", {"NVDA", "--compare", "--chart=x.png"}, "--chart needs a"},
        UsageCase{"AnalysisOfAListing", {"NVDA", "--analysis"}, "--analysis needs a contract"},
        UsageCase{"AnalysisOfAComparison",
                  {"NVDA", "--compare", "--analysis"},
                  "--analysis needs a contract"},
        UsageCase{"YieldOfAListing", {"NVDA", "--dividend-yield", "2"}, "--dividend-yield needs a"},
        UsageCase{"YieldWithoutValue", {"NVDA", "--compare", "--dividend-yield"}, "--dividend"},
        UsageCase{"YieldNotANumber",
                  {"NVDA", "--compare", "--dividend-yield=two"},
                  "--dividend-yield must be a percentage"},
        UsageCase{"YieldNegative",
                  {"NVDA", "--compare", "--dividend-yield", "-1"},
                  "--dividend-yield must be a percentage"},
        UsageCase{"YieldOfAHundred",
                  {"NVDA", "--compare", "--dividend-yield", "100"},
                  "--dividend-yield must be a percentage"},
        UsageCase{"YieldAboveTheBound",
                  {"NVDA", "--compare", "--dividend-yield", "20.01"},
                  "--dividend-yield must be a percentage from 0 to 20, not"},
        UsageCase{"YieldTwice",
                  {"NVDA", "--compare", "--dividend-yield=1", "--dividend-yield=2"},
                  "--dividend-yield is given twice"}),
    [](const auto& test) { return std::string(test.param.name); });

// Asked for, the usage is an answer: standard output and status 0, where a wrong command line puts
// it on standard error with status 2. The address offers no market data, so help must not depend
// on any.
TEST(LeapCliHelp, PrintsTheUsageOnStandardOutput) {
  const auto run = run_cli({"--help"}, "http://127.0.0.1:9");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("usage: leap-cli SYMBOL\n"));
  EXPECT_EQ(run.err, "");
}

// The accepted side of the range whose refused neighbours, 0 and 501, are in the usage table. The
// library is not called here, so no client is installed.
TEST(LeapCliLimits, AcceptsTheBoundsOfTheContractCount) {
  LoopbackMarket market(demo_scenario());
  for (const char* count : {"1", "500"}) {
    const auto run = run_cli({"NVDA", "150", in_days(430), count}, market.server.url());
    EXPECT_EQ(run.status, 0) << count;
    // The searched text stops before the plural, so it matches "1 contract" as well as "500
    // contracts".
    EXPECT_THAT(run.out, HasSubstr(std::string("(at expiry, ") + count + " contract"));
  }
}

using ordered = nlohmann::ordered_json;

// The keys in the order they were written. This needs the ordered type: the plain nlohmann::json
// sorts its keys, and a change of order would go unnoticed.
std::vector<std::string> keys_of(const ordered& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Every figure of the JSON equals the library's double exactly: the text round-trips.
void expect_analysis(const ordered& json, const PositionAnalysis& a) {
  // Exactly the table's figures with a key, in its order, then the notes.
  std::vector<std::string> table_keys;
  // Taking the keys from the figure table means that a figure added there is expected in the JSON
  // at once. Figures with an empty key are not part of the JSON and are skipped.
  for (const auto& figure : position_figures()) {
    if (!figure.key.empty()) table_keys.emplace_back(figure.key);
  }
  table_keys.emplace_back("notes");
  EXPECT_EQ(keys_of(json), table_keys);
  EXPECT_EQ(json["model_value"].get<double>(), a.model_value);
  EXPECT_EQ(json["model_edge"].get<double>(), a.model_edge);
  EXPECT_EQ(json["delta"].get<double>(), a.delta);
  EXPECT_EQ(json["gamma"].get<double>(), a.gamma);
  EXPECT_EQ(json["theta_per_day"].get<double>(), a.theta_per_day);
  EXPECT_EQ(json["vega_per_point"].get<double>(), a.vega_per_point);
  EXPECT_EQ(json["rho_per_point"].get<double>(), a.rho_per_point);
  EXPECT_EQ(json["extrinsic_per_share"].get<double>(), a.extrinsic_per_share);
  EXPECT_EQ(json["extrinsic_per_month"].get<double>(), a.extrinsic_per_month);
  EXPECT_EQ(json["breakeven_move_pct"].get<double>(), a.breakeven_move_pct);
  EXPECT_EQ(json["leverage"].get<double>(), a.leverage);
  EXPECT_EQ(json["probability_of_profit"].get<double>(), a.probability_of_profit);
  EXPECT_EQ(json["probability_at_targets"].get<std::vector<double>>(), a.probability_at_targets);
  EXPECT_EQ(json["expected_profit"].get<double>(), a.expected_profit);
  // Both values are optional, and reading an empty one is undefined, so the helper stops here when
  // either is absent. It therefore suits only calls with an ask. The stop leaves this helper, not
  // the test that called it.
  ASSERT_TRUE(a.cost_at_ask && a.breakeven_at_ask);
  EXPECT_EQ(json["cost_at_ask"].get<double>(), *a.cost_at_ask);
  EXPECT_EQ(json["breakeven_at_ask"].get<double>(), *a.breakeven_at_ask);
  EXPECT_EQ(json["stock_equivalent_cost"].get<double>(), a.stock_equivalent_cost);
  EXPECT_EQ(json["same_money_shares"].get<double>(), a.same_money_shares);
  EXPECT_EQ(json["notes"].get<std::vector<std::string>>(), a.notes);
}

TEST_F(LeapCli, PrintsAnEvaluationAsJson) {
  // A yield of 0 is run without the option, which checks the default; 1.5 is run with it. The text
  // "1.5" passed below must match the number in this list.
  for (const double yield_pct : {0.0, 1.5}) {
    std::vector<std::string> arguments = {"nvda", "150", in_days(430), "2", "--json"};
    if (yield_pct > 0) arguments.insert(arguments.end(), {"--dividend-yield", "1.5"});
    const auto run = run_cli(arguments, market.server.url());
    EXPECT_EQ(run.status, 0) << run.err;
    const auto json = ordered::parse(run.out);
    // The text is what the parsed value dumps back to: numbers in their shortest form.
    EXPECT_EQ(run.out, json.dump(2) + "\n");

    const auto expected = evaluate_leap("nvda", 150, in_days(430), 2);
    ASSERT_TRUE(expected.setup);
    // Refers into `expected`, which must live as long as `s` is used.
    const LeapSetup& s = *expected.setup;
    EXPECT_EQ(keys_of(json), (std::vector<std::string>{"symbol", "current_price", "error", "setup",
                                                       "references", "analysis", "market_state"}));
    // The local server says nothing of the session for its open symbols.
    EXPECT_TRUE(json["market_state"].is_null());
    EXPECT_EQ(json["symbol"], "NVDA");
    EXPECT_EQ(json["current_price"].get<double>(), expected.current_price);
    EXPECT_EQ(json["error"], "");
    // An evaluation fills `setup` and leaves `references` null; a listing does the reverse. The
    // key is present in both cases.
    EXPECT_TRUE(json["references"].is_null());
    const auto& setup = json["setup"];
    EXPECT_EQ(keys_of(setup), (std::vector<std::string>{"symbol",
                                                        "current_price",
                                                        "expiration",
                                                        "dte",
                                                        "strike",
                                                        "premium",
                                                        "bid",
                                                        "ask",
                                                        "implied_vol",
                                                        "contracts",
                                                        "total_cost",
                                                        "breakeven",
                                                        "intrinsic_value",
                                                        "time_value",
                                                        "cost_pct",
                                                        "target_profits",
                                                        "profitable_scenarios",
                                                        "open_interest",
                                                        "volume",
                                                        "spread_pct",
                                                        "quality"}));
    // A live quote two percent either side of the value at IV 48 %: nothing to doubt.
    const auto& quality = setup["quality"];
    EXPECT_EQ(keys_of(quality),
              (std::vector<std::string>{"live_quote", "premium_source", "last_trade",
                                        "last_trade_age_days", "chain_iv", "solved_iv", "model_iv",
                                        "model_iv_source", "flags"}));
    EXPECT_EQ(quality["live_quote"], true);
    EXPECT_EQ(quality["premium_source"], "mid");
    EXPECT_EQ(quality["chain_iv"].get<double>(), 48.0);
    // The chain's figure is served, but this one is worked back from the premium, so it is allowed
    // a tenth of a point where the served one must be exact.
    EXPECT_NEAR(quality["solved_iv"].get<double>(), 48.0, 0.1);
    EXPECT_EQ(quality["model_iv"].get<double>(), 48.0);
    EXPECT_EQ(quality["model_iv_source"], "chain");
    EXPECT_EQ(quality["flags"], ordered::array());
    EXPECT_EQ(setup["expiration"], s.expiration);
    // The local server's chain: 3,545 open and 141 traded at the 150 strike, bid and ask 2 %
    // either side of the value.
    EXPECT_EQ(setup["open_interest"], 3545);
    EXPECT_EQ(setup["volume"], 141);
    // Bid and ask at 0.98 and 1.02 of the value are 0.04 apart, which is 4 % of the premium midway
    // between them. The tolerance leaves room for prices in cents.
    EXPECT_NEAR(setup["spread_pct"].get<double>(), 4.0, 0.05);
    EXPECT_EQ(setup["dte"].get<int>(), s.dte);
    EXPECT_EQ(setup["premium"].get<double>(), s.premium);
    EXPECT_EQ(setup["bid"].get<double>(), s.bid);
    EXPECT_EQ(setup["ask"].get<double>(), s.ask);
    EXPECT_EQ(setup["total_cost"].get<double>(), s.total_cost);
    EXPECT_EQ(setup["breakeven"].get<double>(), s.breakeven);
    EXPECT_EQ(setup["cost_pct"].get<double>(), s.cost_pct);
    // Stops on a difference in size, because the loop indexes the JSON with the library's count.
    ASSERT_EQ(setup["target_profits"].size(), s.target_profits.size());
    for (std::size_t i = 0; i < s.target_profits.size(); ++i) {
      const auto& target = setup["target_profits"][i];
      EXPECT_EQ(keys_of(target), (std::vector<std::string>{"gain", "target_price", "profit"}));
      EXPECT_EQ(target["gain"].get<int>(), s.target_profits[i].gain);
      EXPECT_EQ(target["target_price"].get<double>(), s.target_profits[i].target_price);
      EXPECT_EQ(target["profit"].get<double>(), s.target_profits[i].profit);
    }
    EXPECT_EQ(setup["profitable_scenarios"].size(), 3u);
    // The command line takes a percentage and the library a fraction: 1.5 becomes 0.015. The
    // analysis is computed afresh here from the library's setup, so it also shows that the option
    // reached the program's calculation.
    expect_analysis(json["analysis"], analyze_setup(s, {.dividend_yield = yield_pct / 100}));
  }
}

TEST_F(LeapCli, PrintsListingsAndErrorsAsJsonWithTheSameStatus) {
  // Without a strike and a date `--json` prints the listing, in the same outer object as an
  // evaluation but with `references` filled.
  const auto listing = run_cli({"NVDA", "--json"}, market.server.url());
  EXPECT_EQ(listing.status, 0);
  const auto json = ordered::parse(listing.out);
  const auto expected = list_leap_expirations("NVDA");
  ASSERT_TRUE(expected.references);
  EXPECT_TRUE(json["setup"].is_null());
  EXPECT_TRUE(json["analysis"].is_null());
  ASSERT_EQ(json["references"].size(), expected.references->size());
  for (std::size_t i = 0; i < expected.references->size(); ++i) {
    const auto& r = (*expected.references)[i];
    const auto& j = json["references"][i];
    EXPECT_EQ(keys_of(j), (std::vector<std::string>{"expiration", "dte", "strike", "premium", "bid",
                                                    "ask", "implied_vol", "quality"}));
    EXPECT_EQ(j["quality"]["model_iv_source"], "chain");
    EXPECT_EQ(j["expiration"], r.expiration);
    EXPECT_EQ(j["premium"].get<double>(), r.premium);
    EXPECT_EQ(j["implied_vol"].get<double>(), r.implied_vol);
  }

  // A failure still prints a complete JSON object, so a reader can parse first and look at `error`
  // afterwards; the status alone already says 1.
  const auto error = run_cli({"NVDA", "151", in_days(430), "--json"}, market.server.url());
  EXPECT_EQ(error.status, 1);
  const auto error_json = ordered::parse(error.out);
  EXPECT_EQ(error_json["error"], evaluate_leap("NVDA", 151, in_days(430)).error);
  EXPECT_TRUE(error_json["setup"].is_null());
  EXPECT_TRUE(error_json["analysis"].is_null());
  EXPECT_TRUE(error_json["references"].is_null());

  // A comparison reports its problem under `message`, where evaluations and listings use `error`.
  const auto unknown = run_cli({"NOSUCH", "--compare", "--json"}, market.server.url());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(ordered::parse(unknown.out)["message"], std::string(TICKER_NOT_FOUND));
}

TEST_F(LeapCli, PrintsTheComparisonAsJson) {
  const auto run = run_cli({"NVDA", "--compare", "--json"}, market.server.url());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto json = ordered::parse(run.out);
  const auto expected = compare_leaps("NVDA");
  EXPECT_EQ(keys_of(json), (std::vector<std::string>{"symbol", "current_price", "message", "rows",
                                                     "market_state"}));
  EXPECT_EQ(json["message"], "");
  ASSERT_EQ(json["rows"].size(), expected.rows.size());
  // An empty comparison on both sides would pass each check of the loop below without testing a
  // row.
  ASSERT_FALSE(expected.rows.empty());
  for (std::size_t i = 0; i < expected.rows.size(); ++i) {
    const auto& row = json["rows"][i];
    const auto& e = expected.rows[i];
    std::vector<std::string> row_keys;
    // The figures that come from the row itself are written first, in table order. Those with
    // another source are left out here, and `analysis`, `quality` and `pick` close the row.
    for (const auto& figure : comparison_figures()) {
      if (figure.source == FigureSource::row) row_keys.emplace_back(figure.key);
    }
    row_keys.insert(row_keys.end(), {"analysis", "quality", "pick"});
    // The index is the same for each pass, so at most one row may carry a true `pick`.
    EXPECT_EQ(row["pick"], stock_like_pick(expected.rows) == i);
    EXPECT_EQ(keys_of(row), row_keys);
    EXPECT_EQ(row["expiration"], e.expiration);
    EXPECT_EQ(row["strike"].get<double>(), e.strike);
    EXPECT_EQ(row["premium"].get<double>(), e.premium);
    EXPECT_EQ(row["bid"].get<double>(), e.bid);
    EXPECT_EQ(row["ask"].get<double>(), e.ask);
    expect_analysis(row["analysis"], e.analysis);
  }
  // The local server's 150 call of each date: 3,545 open, 141 traded, 2 % either side.
  for (const auto& row : json["rows"]) {
    // The fixed counts hold for this strike alone, since open interest in the local chain falls
    // with the distance from the price: 4,000 x exp(-((150 / 140.25 - 1) / 0.2)^2) = 4,000 x 0.886
    // = 3,545.
    if (row["strike"].get<double>() != 150.0) continue;
    EXPECT_EQ(row["open_interest"], 3545);
    EXPECT_EQ(row["volume"], 141);
    EXPECT_NEAR(row["spread_pct"].get<double>(), 4.0, 0.05);
  }
}

TEST_F(LeapCli, PrintsTheComparisonAsATableThatFitsEightyColumns) {
  const auto run = run_cli({"NVDA", "--compare"}, market.server.url());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto expected = compare_leaps("NVDA");
  ASSERT_FALSE(expected.rows.empty());

  std::istringstream lines(run.out);
  std::vector<std::string> marked;
  int blocks = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counts code points, not bytes: a character outside ASCII takes several bytes in UTF-8, and a
    // byte count would make its line seem too wide.
    EXPECT_LE(code_point_length(line), 80u) << line;
    // Counts the blocks by their headings, which end in the days to expiry, as in "(276 DTE)".
    if (line.find(" DTE)") != std::string::npos) ++blocks;
    // The footnote that explains the star also begins with "* ", but it holds no dollar sign; this
    // condition keeps it from being taken for a marked row.
    if (line.starts_with("* ") && line.find('$') != std::string::npos) marked.push_back(line);
  }
  EXPECT_EQ(blocks, 8);  // the demo's LEAP expirations

  // The first block's heading, its thin 75 call, its 90 call (the pick: the cheapest per month
  // of the stock-like calls with 100 or more open) and its 150 call, figured by hand
  // from the local server's chain: Black-Scholes at IV 48 % and r 4 % for 276 days, bid and ask
  // 2 % either side, open interest 4,000 x exp(-((strike / 140.25 - 1) / 0.2)^2).
  EXPECT_THAT(run.out, HasSubstr("\nOI: open interest; spread: ask - bid in % of the premium; "
                                 "-: not quoted.\n"
                                 "!: hard to trade near the quote (open interest under 100, "
                                 "spread over 10%).\n"));
  // The 75 call traced: 68.51 less the 65.25 it is in the money leaves 3.26 a share, $326 a
  // contract, and over 276 days of about 30.4 to the month that is $35.95. Breakeven is 75 + 68.51
  // = 143.51, 2.3 % above 140.25. Its open interest of 18 is under 100, hence the "!".
  EXPECT_THAT(
      run.out,
      HasSubstr(" (276 DTE)\n"
                "    Strike    Premium  Delta  Extrinsic/mo  BE move     PoP       OI  Spread\n"
                "       $75     $68.51   0.96        $35.95    +2.3%   42.4%      !18    4.0%\n"));
  // Extrinsic value here is 55.84 - 50.25 = 5.59 a share, dearer per month than the 75 call's. It
  // still gets the star, because the 75 call has too little open interest to qualify and this one
  // has 162.
  EXPECT_THAT(run.out,
              HasSubstr("\n*      $90     $55.84   0.91        $61.65    +4.0%   40.9%      "
                        "162    4.0%\n"));
  EXPECT_THAT(run.out, HasSubstr("\n* lowest extrinsic value per month among calls of delta 0.70 "
                                 "or more\n  with a live quote, open interest of 100 or more and "
                                 "a spread up to 10%\n"));
  EXPECT_THAT(run.out, HasSubstr("\n      $150     $21.07   0.55       $232.36   +22.0%   27.0%    "
                                 "3,545    4.0%\n"));

  // The stock-like call whose time value costs least per month, of those a buyer can trade
  // near the quote (every row here has a live quote and a 4 % spread).
  const ComparedCall* cheapest = nullptr;
  // Works the pick out a second time, apart from stock_like_pick. `delta` is in shares per
  // contract of 100, so it is divided before it is held against 0.70. A missing open interest
  // counts as 0 and rules the call out, and on equal cost the earlier row stays.
  for (const auto& row : expected.rows) {
    if (row.analysis.delta / 100 < 0.70 || row.open_interest.value_or(0) < 100) continue;
    if (!cheapest || row.analysis.extrinsic_per_month < cheapest->analysis.extrinsic_per_month) {
      cheapest = &row;
    }
  }
  ASSERT_NE(cheapest, nullptr);
  // One star in the whole table, not one for each block.
  ASSERT_EQ(marked.size(), 1u);
  const std::string strike = "$" + format_general(cheapest->strike);
  // The strike is right-aligned in eight columns after the marker: "$90" takes three, so five
  // spaces go before it.
  EXPECT_THAT(marked[0], StartsWith("* " + std::string(8 - strike.size(), ' ') + strike + " "));
}

// The demo's AMZN is served as outside the session: no live bid and ask on most rows, last
// trades days old, placeholder volatilities. No figure may then claim a certainty, and each
// output says, once, what its quotes do not support.
TEST_F(LeapCli, SaysWhatAClosedSessionsQuotesDoNotSupport) {
  const auto listing = run_cli({"AMZN"}, market.server.url());
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_THAT(listing.out,
              HasSubstr("\n\n\u26A0\uFE0F QUOTES\nMarket CLOSED: these are the quotes of the last "
                        "session, not live ones.\n4 of 4 calls have quotes to doubt: 4 no live "
                        "quote, 4 priced at the last trade, 4 with a volatility that is not a "
                        "market figure.\n\u2022 " +
                        in_days(276) + " $245: no live quote; priced at its last trade "));

  const auto run =
      run_cli({"AMZN", "200", in_days(276), "--analysis", "--json"}, market.server.url());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto json = ordered::parse(run.out);
  EXPECT_EQ(json["market_state"], "CLOSED");
  const auto& quality = json["setup"]["quality"];
  EXPECT_EQ(quality["live_quote"], false);
  EXPECT_EQ(quality["premium_source"], "last");
  // The placeholder volatility of a call in the money is so small that it shows as 0.0 % at one
  // decimal. The chain's figure is therefore unusable, and the model turns to the volatility
  // solved from the last price.
  EXPECT_EQ(quality["chain_iv"].get<double>(), 0.0);
  EXPECT_EQ(quality["model_iv_source"], "solved");
  EXPECT_EQ(quality["flags"], ordered::parse(R"(["no_live_quote", "last_trade_premium",
                                                "iv_unusable"])"));
  // Priced at the volatility its premium implies, the call is worth its premium: no edge, and
  // no certainty of profit.
  const auto& analysis = json["analysis"];
  EXPECT_NEAR(analysis["model_value"].get<double>(), json["setup"]["premium"].get<double>(), 0.005);
  // With a volatility near zero the model would put the chance of profit at almost 0 or 1. These
  // wide bounds show that the solved volatility was used, without fixing its value.
  const double pop = analysis["probability_of_profit"].get<double>();
  EXPECT_GT(pop, 0.05);
  EXPECT_LT(pop, 0.95);

  const auto text = run_cli({"AMZN", "200", in_days(276)}, market.server.url());
  EXPECT_THAT(text.out, HasSubstr("\nIV: the chain lists 0.0%, not a market figure; the premium "
                                  "implies "));
  EXPECT_THAT(text.out, HasSubstr("\nThe analysis and the chart use: "));

  const auto compare = run_cli({"AMZN", "--compare", "--json"}, market.server.url());
  EXPECT_EQ(compare.status, 0) << compare.err;
  // Takes a copy. A reference into the parsed object would dangle, since that object is gone at
  // the end of the statement.
  const auto rows = ordered::parse(compare.out)["rows"];
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    const auto& p = row["analysis"]["probability_of_profit"];
    // A row for which no volatility could be settled must give null for the chance, not a 0 or 1
    // that reads as certainty. Rows that do have one must stay strictly between the two.
    if (row["quality"]["model_iv"].is_null()) {
      EXPECT_TRUE(p.is_null()) << row.dump();
      continue;
    }
    EXPECT_GT(p.get<double>(), 0.0) << row.dump();
    EXPECT_LT(p.get<double>(), 1.0) << row.dump();
    // Applies only if some row is picked; a comparison without a pick is accepted here.
    if (row["pick"] == true) {
      EXPECT_EQ(row["quality"]["live_quote"], true);
    }
  }
  const auto compare_text = run_cli({"AMZN", "--compare"}, market.server.url());
  EXPECT_THAT(compare_text.out,
              HasSubstr("\n?: no live quote (a bid or an ask missing): the premium may be old.\n"));
  EXPECT_THAT(compare_text.out, HasSubstr("\n\u26A0\uFE0F QUOTES\nMarket CLOSED"));
  // A row priced at no volatility shows no certainty: its delta and chance are not given.
  EXPECT_THAT(compare_text.out, Not(HasSubstr("100.0%")));
  EXPECT_THAT(compare_text.out, Not(HasSubstr(" 0.0%   ")));
}

TEST_F(LeapCli, PrintsTheAnalysisBlockAfterTheReport) {
  const auto run = run_cli({"NVDA", "150", in_days(430), "2", "--analysis"}, market.server.url());
  EXPECT_EQ(run.status, 0) << run.err;
  const auto expected = evaluate_leap("NVDA", 150, in_days(430), 2);
  const std::string report = printed(format_leap_result(expected));
  // Stops when the report is not at the front, because the cut below relies on its length and
  // substr throws when the start lies past the end.
  ASSERT_THAT(run.out, StartsWith(report + "\n"));
  // Skips the report and the one newline that makes the empty line after it.
  const std::string block = run.out.substr(report.size() + 1);
  const auto a = analyze_setup(*expected.setup);
  EXPECT_THAT(block,
              HasSubstr("Delta:                  " +
                        format_fixed(a.delta, 1, Grouping::thousands, Sign::always) + " shares\n"));
  // The library keeps the chance as a fraction and the text shows a percentage, so it is
  // multiplied by 100 before it is rounded to one decimal.
  EXPECT_THAT(block, HasSubstr("Probability of profit:  " +
                               format_fixed(a.probability_of_profit * 100, 1) + "%\n"));
  EXPECT_THAT(block,
              HasSubstr("Theta per day:          $" +
                        format_fixed(a.theta_per_day, 2, Grouping::thousands, Sign::always)));

  // What the fill and the liquidity of the local server's 150 call are: ask 28.27 for 2
  // contracts, 3,545 open, 141 traded; $5,542 buys 39.5 shares at 140.25.
  EXPECT_THAT(block, HasSubstr("\nCost at the ask:        $5,654.00, breakeven $178.27\n"));
  EXPECT_THAT(block, HasSubstr("\nLiquidity:              open interest 3,545, volume 141, "
                               "spread 4.0% of the premium\n"));
  // 5,542 / 140.25 = 39.51, shown as 39.5.
  EXPECT_THAT(block, HasSubstr("\nSame money in shares:   39.5 shares"));

  // An evaluation that fails has no analysis to show.
  const auto failed = run_cli({"NVDA", "151", in_days(430), "--analysis"}, market.server.url());
  // The option must change nothing on failure: the output equals the plain error text, with no
  // empty block after it.
  EXPECT_EQ(failed.out, printed(format_leap_result(evaluate_leap("NVDA", 151, in_days(430)))));
  EXPECT_EQ(failed.status, 1);
}

// Sets an environment variable for the children started meanwhile.
class ScopedEnvironment {
 public:
  // Changes the environment of the test process itself, which the children then inherit. It must
  // therefore be created before run_cli is called and live until that returns.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  // Removes the variable and does not bring back a value it had earlier, so two objects for the
  // same name must not overlap.
  ~ScopedEnvironment() { ::unsetenv(name_); }
  // A copy would remove the variable when it goes, while the first object still stands for it.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Keeps the pointer and not the text, so the name must outlive the object; a string literal
  // does.
  const char* name_;
};

// Wraps one symbol's settings as {"symbols": {"ODD": ...}} and returns the text. A braced list of
// pairs that start with a string becomes a JSON object, which is why the braces are nested this
// deep.
std::string leap_symbol(const nlohmann::json& symbol) {
  return nlohmann::json{{"symbols", {{"ODD", symbol}}}}.dump();
}

// What leap-cli prints for ODD when the service gives nothing usable. It is put together by hand,
// so the tests that use it need neither an installed client nor a second call to a slow server.
std::string printed_unavailable() {
  LeapResult unavailable;
  unavailable.symbol = "ODD";
  unavailable.error = DATA_UNAVAILABLE;
  return printed(format_leap_result(unavailable));
}

TEST(LeapCliHostileService, ReturnsWithinTheCallTimeLimit) {
  nlohmann::json many = nlohmann::json::array();
  // Dates from 270 to 2,269 days ahead. At 20 ms a chain they need 40 s one after another and 10 s
  // with four at a time, far beyond the 1.5 s limit, so this listing is bound to be cut short.
  for (int i = 0; i < 2000; ++i) many.push_back(270 + i);
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back(300 + 30 * i);
  const nlohmann::json model = {{"strikes", {50, 150, 10}}, {"iv", 0.4}};
  // The delay is in milliseconds: the silent service holds its answers for 60,000, forty times the
  // limit set below.
  const auto slow = [](const char* request, const char* kind, int delay_ms) {
    return nlohmann::json{{"request", request}, {"kind", kind}, {"delay_ms", delay_ms}};
  };
  const struct {
    const char* name;
    nlohmann::json symbol;
    bool lists;  // some references come back before the deadline
  } cases[] = {
      {"silent service",
       {{"price", 100.0},
        {"closes", {100.0}},
        {"expirations", ten},
        {"faults", {slow("price", "slow", 60000), slow("closes", "slow", 60000)}}},
       false},
      {"dripping chains",
       {{"price", 100.0},
        {"closes", {100.0}},
        {"expirations", ten},
        {"chain_model", model},
        {"faults", {slow("chain", "drip", 1000)}}},
       false},
      {"2,000 expirations",
       {{"price", 100.0},
        {"closes", {100.0}},
        {"expirations", many},
        {"chain_model", model},
        {"faults", {slow("chain", "slow", 20)}}},
       true},
  };
  // Set once, ahead of the loop, so that each case's child inherits it.
  const ScopedEnvironment limit("LEAP_CALL_TIME_LIMIT_MS", "1500");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackMarket market(leap_symbol(c.symbol));
    const auto run = run_cli({"ODD"}, market.server.url());
    if (c.lists) {
      EXPECT_EQ(run.status, 0);
      // A listing cut short by the deadline still counts as an answer: the references read so far
      // are printed and the status is 0.
      EXPECT_THAT(run.out, HasSubstr("$ODD"));
    } else {
      EXPECT_EQ(run.out, printed_unavailable());
      EXPECT_EQ(run.status, 1);
    }
    // Expected of each case, including the one that lists: running into the limit is reported on
    // standard error even when there is something to show.
    EXPECT_THAT(run.err, HasSubstr("allowed for one call"));
  }
}

TEST(LeapCliHostileService, NeverPrintsValuesNoStockOrOptionCanHave) {
  // Close to the largest double, so it travels through JSON as a finite number, but a
  // multiplication by the 100 shares of a contract already overflows to infinity.
  const double huge = 1e308;
  const std::string expiry = in_days(400);
  // Only the bid, the ask and the volatility are absurd; the strike and the last price are
  // plausible. The row cannot be dismissed by its strike, and its bad fields have to be dealt with
  // one by one.
  const nlohmann::json absurd_row = {{"strike", 100},
                                     {"bid", huge},
                                     {"ask", -huge},
                                     {"lastPrice", 4.5},
                                     {"impliedVolatility", huge}};
  // The order matters: after the loop the negative price is taken again as `cases[1]`. A chain is
  // keyed by its days ahead as a string, "400", which is the day `expiry` names.
  const struct {
    const char* name;
    nlohmann::json symbol;
    std::vector<std::string> arguments;
  } cases[] = {
      {"absurd price", {{"price", huge}, {"closes", {huge}}, {"expirations", {400}}}, {"ODD"}},
      {"negative price",
       {{"price", -100.0}, {"closes", {-100.0}}, {"expirations", {400}}},
       {"ODD"}},
      {"absurd chain",
       {{"price", 100.0},
        {"closes", {100.0}},
        {"expirations", {400}},
        {"chains", {{"400", {absurd_row}}}}},
       {"ODD"}},
      {"absurd contract",
       {{"price", 100.0},
        {"closes", {100.0}},
        {"expirations", {400}},
        {"chains", {{"400", {absurd_row}}}}},
       {"ODD", "100", expiry, "500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackMarket market(leap_symbol(c.symbol));
    const auto run = run_cli(c.arguments, market.server.url());
    // Looks for traces anywhere in the output: the spellings of non-finite numbers, "e+" for a
    // huge number in scientific notation and "-100" for the negative price. Any wording that
    // happened to contain "inf" or "nan" would fail here too.
    for (const char* never : {"inf", "nan", "NaN", "e+", "-100"}) {
      EXPECT_THAT(run.out, ::testing::Not(HasSubstr(never))) << run.out;
    }
  }
  // The price of a negative stock is data unavailable, as in the evaluation.
  LoopbackMarket market(leap_symbol(cases[1].symbol));
  const auto run = run_cli({"ODD"}, market.server.url());
  EXPECT_EQ(run.out, printed_unavailable());
  EXPECT_EQ(run.status, 1);
}

TEST(LeapCliHostileService, LogsNoRawControlCharacters) {
  // Holds a line break, an escape sequence that clears a terminal, and 100,000 more characters, so
  // that both the escaping and the shortening of the logged text are put to the test.
  const std::string hostile = "Invalid\r\n\x1b[2J" + std::string(100'000, 'x');
  nlohmann::json error_answer;
  error_answer["optionChain"]["result"] = nullptr;
  error_answer["optionChain"]["error"] = {{"code", "Bad"}, {"description", hostile}};
  nlohmann::json fault;
  // Replaces the answer to the request for expirations with this body, an error in the service's
  // own form, so the description reaches the program's log.
  fault["request"] = "expirations";
  fault["kind"] = "body";
  fault["body"] = error_answer.dump();
  nlohmann::json symbol;
  symbol["price"] = 100.0;
  symbol["closes"] = {100.0};
  // json::array states that a list of one is meant; a single value in plain braces is easily taken
  // for the value itself.
  symbol["faults"] = nlohmann::json::array({fault});
  LoopbackMarket market(leap_symbol(symbol));
  const auto run = run_cli({"ODD"}, market.server.url());
  EXPECT_EQ(run.status, 1);
  // The doubled backslashes stand for literal ones: the log must show the escapes as readable
  // text. The two checks after it show that no raw escape byte is left and that the long tail was
  // cut.
  EXPECT_THAT(run.err, HasSubstr("Invalid\\r\\n\\x1b[2J"));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("\x1b")));
  EXPECT_LT(run.err.size(), 1000u);
  // One line per warning: no line feed came from the service.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

// Listed days ahead: `count` of them from `first`, `step` apart.
nlohmann::json days_ahead(int first, int count, int step = 1) {
  // Starts from an empty array and not from a default value, so a count of 0 gives [] and not
  // null.
  nlohmann::json days = nlohmann::json::array();
  for (int i = 0; i < count; ++i) days.push_back(first + i * step);
  return days;
}

// `expiration` is in days ahead, as in the scenario's list, and picks the one chain that fails.
// Each fault carries both a status and a delay, whichever its kind.
nlohmann::json chain_fault(const char* kind, int expiration, int delay_ms = 0) {
  return {{"request", "chain"},
          {"kind", kind},
          {"expiration", expiration},
          {"status", 500},
          {"delay_ms", delay_ms}};
}

// The epochs a listing of the symbol asks for, in the order asked; the comparison must ask for
// the same ones (its first 40, each once).
std::multiset<std::int64_t> chains_asked(const LoopbackMarket& market) {
  // Held in a local so that both iterators come from the same list. The multiset sorts the epochs
  // and keeps repeats, so a size above that of the plain set shows a chain asked for twice.
  const auto dates = market.server.stats().chain_dates;
  return {dates.begin(), dates.end()};
}

TEST(LeapCliHostileService, ComparesWithinBoundsAndSaysWhatIsMissing) {
#ifdef LEAP_SANITIZED
  // Its cases are sized against a 10 s deadline, a memory limit and a time bound, which a
  // sanitizer's speed and address space break; the core's tests of the bounds and stops run
  // under the sanitizers, this one in the plain build.
  GTEST_SKIP() << "wall-clock and memory bounds: the plain build runs this";
#endif
  // Strikes 50 to 150 by 10 are 11 calls, which gives the row counts below: 12 dates make 132
  // rows, and 10 dates with 2 lost make 88.
  const nlohmann::json plain = {{"strikes", {50, 150, 10}}, {"iv", 0.4}};
  // One strike served 2,000 times over. The case expects 40 rows for 40 expirations, so repeated
  // strikes must be merged into one row for each date.
  const nlohmann::json one_strike = {{"strikes", {100, 100, 1}}, {"iv", 0.4}, {"repeat", 2000}};
  // The message follows from the dates: of 2,000 listed, 40 are read and 1,960 left out. One date
  // listed 2,000 times counts as a single expiration, so it gives 11 rows and an empty message.
  // Losing some chains keeps status 0; losing them all leaves no rows, the message for unavailable
  // data and status 1.
  const struct {
    const char* name;
    nlohmann::json symbol;
    std::size_t rows;
    std::string message;
    int status;
  } cases[] = {
      {"2,000 expirations of 2,000 rows at one strike",
       {{"expirations", days_ahead(270, 2000)}, {"chain_model", one_strike}},
       40,
       "40 of 2,000 LEAP expirations read; 1,960 left out at the limit of 40 expirations",
       0},
      {"10,000 plain expirations",
       {{"expirations", days_ahead(270, 10000)}, {"chain_model", plain}},
       40 * 11,
       "40 of 10,000 LEAP expirations read; 9,960 left out at the limit of 40 expirations",
       0},
      {"one date listed 2,000 times",
       {{"expirations", nlohmann::json(std::vector<int>(2000, 400))}, {"chain_model", plain}},
       11,
       "",
       0},
      {"times listed at 16:00 UTC",
       {{"expirations", days_ahead(300, 12, 30)}, {"chain_model", plain}, {"listed_hour", 16}},
       12 * 11,
       "",
       0},
      {"two failing chains",
       {{"expirations", days_ahead(300, 10, 30)},
        {"chain_model", plain},
        {"faults", {chain_fault("error", 300), chain_fault("error", 330)}}},
       8 * 11,
       "8 of 10 LEAP expirations read; 2 unavailable",
       0},
      {"two silent chains",
       {{"expirations", days_ahead(300, 10, 30)},
        {"chain_model", plain},
        {"faults", {chain_fault("slow", 300, 60000), chain_fault("slow", 330, 60000)}}},
       8 * 11,
       "8 of 10 LEAP expirations read; 2 not answered in time",
       0},
      {"every chain failing",
       {{"expirations", days_ahead(300, 3, 30)},
        {"chain_model", plain},
        {"faults", {{{"request", "chain"}, {"kind", "error"}}}}},
       0,
       std::string(DATA_UNAVAILABLE),
       1},
  };
  // Wide enough that the largest case completes on a busy machine; the silent chains wait it out.
  constexpr int kLimitMs = 10000;
  const ScopedEnvironment limit("LEAP_CALL_TIME_LIMIT_MS", std::to_string(kLimitMs));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so the price and closes that they all share are added to a copy.
    nlohmann::json symbol = c.symbol;
    symbol["price"] = 100.0;
    symbol["closes"] = {100.0};
    LoopbackMarket market(leap_symbol(symbol));
    // Address space for the program, its four workers' stacks and their heaps; the resident
    // bound is the one that matters.
    const auto run = run_cli({"ODD", "--compare", "--json"}, market.server.url(), 1'000'000);
    EXPECT_EQ(run.status, c.status) << run.err;
    // With the last argument false a bad text gives a discarded value instead of an exception, so
    // the check below can show the start of what was printed.
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out.substr(0, 200);
    EXPECT_EQ(json["message"], c.message);
    EXPECT_EQ(json["rows"].size(), c.rows);
    // A peak that could not be read comes back as 0 and would pass the upper bound, so it is ruled
    // out first.
    EXPECT_GT(run.peak_kb, 0);
    EXPECT_LT(run.peak_kb, 200 * 1024);
    // One second above the limit, 11 s in all, for starting, stopping and writing the output.
    EXPECT_LT(run.seconds, kLimitMs / 1000.0 + 1.0);
    // A warning per failed chain, but after the deadline one for all.
    std::istringstream warnings(run.err);
    int late_warnings = 0;
    for (std::string line; std::getline(warnings, line);) {
      // Adds 1 for each line that mentions the limit, as a true comparison counts as 1.
      late_warnings += line.find("allowed for one call") != std::string::npos;
    }
    EXPECT_LE(late_warnings, 1) << run.err;

    // The same chains as the listing (which reads all, the comparison the first 40), each
    // asked once but for the retry of a failed one.
    const auto compared = chains_asked(market);
    const std::set<std::int64_t> compared_once(compared.begin(), compared.end());
    // A failed chain may be asked for again, so the counts below hold only for the cases without
    // faults.
    if (symbol.contains("faults")) continue;
    EXPECT_EQ(compared.size(), compared_once.size());
    // A fresh server starts with an empty record of requests, which keeps the listing's chains
    // apart from the comparison's.
    LoopbackMarket listing_market(leap_symbol(symbol));
    run_cli({"ODD"}, listing_market.server.url());
    const auto listed = chains_asked(listing_market);
    // The listing may run out of time on a long list: its first ones are compared.
    const std::set<std::int64_t> listed_once(listed.begin(), listed.end());
    // Either side may have asked for more: the listing goes past 40 when time allows, and may stop
    // sooner when it does not. Only the part both reached is compared; the sets are sorted, so
    // that part is the earliest dates.
    const std::size_t both = std::min(listed_once.size(), compared_once.size());
    // With nothing in common, std::equal would compare an empty range and return true.
    ASSERT_GT(both, 0u);
    EXPECT_TRUE(std::equal(compared_once.begin(), std::next(compared_once.begin(), long(both)),
                           listed_once.begin()));
  }
}

TEST_F(LeapCli, PrintsAPartialComparisonWithItsMissingPartUnderTheHeading) {
  nlohmann::json symbol = {{"price", 100.0},
                           {"closes", {100.0}},
                           {"expirations", days_ahead(300, 3, 30)},
                           {"chain_model", {{"strikes", {90, 110, 10}}, {"iv", 0.4}}},
                           {"faults", {chain_fault("error", 330)}}};
  // A second server beside the fixture's. The child is given this one's address, so the demo
  // scenario plays no part here.
  LoopbackMarket hostile(leap_symbol(symbol));
  const auto run = run_cli({"ODD", "--compare"}, hostile.server.url());
  EXPECT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  // Reads over the first line; the heading checked next is the second. Of the dates 300, 330 and
  // 360 days ahead the middle one fails, hence "2 of 3" and "1 unavailable" right below it.
  std::getline(lines, line);
  EXPECT_EQ(line, "\U0001F4CA LEAP COMPARISON \u2014 $ODD | Stock $100.00");
  std::getline(lines, line);
  EXPECT_EQ(line, "\u26A0\uFE0F 2 of 3 LEAP expirations read; 1 unavailable");
}

TEST_F(LeapCli, FailsWhenItsOutputCannotBeWritten) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"NVDA"}, {"NVDA", "--compare", "--json"}, {"--help"}}) {
    // A write to /dev/full fails as on a full disk. Such an error may show only when buffered
    // output is flushed, so the program must look at the result before it chooses its status. The
    // shell does the redirection and then becomes leap-cli.
    std::vector<std::string> words = {"-c", "exec \"$0\" \"$@\" >/dev/full", LEAP_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Calls run_program directly, because run_cli has no way to redirect the child's output.
    const auto run =
        run_program({"/bin/sh", words, {{"LEAP_MARKET_DATA_URL", market.server.url()}}});
    // These arguments give status 0 in the tests above; only the failed write may turn it into 1,
    // for the help as well.
    EXPECT_EQ(run.status, 1) << arguments[0] << " " << arguments.back();
  }
}

TEST(LeapCliTerminal, EscapesControlCharactersOfATypedSymbol) {
  // Known to the service, with nothing listed: the answer names the symbol.
  const std::string typed = "OD\x1b[2JD\nX";
  // Built by hand because leap_symbol fixes the name as ODD, and here the odd name itself is the
  // point. No expirations are set, which leads to the message that names the symbol.
  nlohmann::json scenario;
  scenario["symbols"][typed] = {{"price", 100.0}, {"closes", {100.0}}};
  LoopbackMarket market(scenario.dump());
  // Both the comparison and the plain listing print this message, and each must escape the symbol
  // in it.
  for (const auto& form : std::vector<std::vector<std::string>>{{"--compare"}, {}}) {
    std::vector<std::string> arguments = {typed};
    arguments.insert(arguments.end(), form.begin(), form.end());
    const auto run = run_cli(arguments, market.server.url());
    EXPECT_THAT(
        run.out,
        StartsWith("\u274C No future options are currently listed for $OD\\x1b[2JD\\nX.\n"));
    // The check above covers only the start of the output; this one rules out a raw escape byte in
    // all of it.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  }
}

TEST(LeapCliUsageErrors, QuoteAtMostAHundredCharactersOfAnArgument) {
  // Long enough to show up any message that quotes it whole, yet below the 128 KiB that Linux
  // allows for a single argument, so the child can still be started.
  const std::string huge(120'000, '7');
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"NVDA", "x" + huge, "2027-01-15"}, {"NVDA", "--" + huge}}) {
    const auto run = run_cli(arguments, "http://127.0.0.1:1");
    EXPECT_EQ(run.status, 2);
    // Leaves room for the shortened quote and the whole usage text, but not for the argument. The
    // ellipsis right before the closing quote shows that the cut was made and marked.
    EXPECT_LT(run.err.size(), 600u);
    EXPECT_THAT(run.err, HasSubstr("\u2026'"));
  }
}

TEST(LeapCliSession, GoesOnWithTheConsentRoad) {
  for (const char* session : {"consent", "cookie_refused"}) {
    SCOPED_TRACE(session);
    // Changes the demo scenario after parsing it. This `session` is set at the top level, for the
    // whole server, and not inside one symbol.
    nlohmann::json scenario = nlohmann::json::parse(demo_scenario());
    scenario["session"] = session;
    LoopbackMarket market(scenario.dump());
    const auto run = run_cli({"NVDA"}, market.server.url());
    EXPECT_EQ(run.status, 0) << run.err;
    // An exact count: a request left out or a repeated round of consent would change it even if
    // the listing still came out right.
    EXPECT_EQ(market.requests("consent"), 4);
  }
}

}  // namespace
}  // namespace leap::testing
