// leap-cli as a user runs it: a child process against the local market-data server.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <leap/leap.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "leap/dates.hpp"
#include "market_fixture.hpp"

extern char** environ;

namespace leap::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs leap-cli with `arguments`, its market data from `base_url`.
Finished run_cli(const std::vector<std::string>& arguments, const std::string& base_url) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("leap-cli-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto out_path = folder / "out";
  const auto err_path = folder / "err";

  std::vector<std::string> words = {LEAP_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (!std::string_view(*entry).starts_with("LEAP_MARKET_DATA_URL=")) {
      environment.emplace_back(*entry);
    }
  }
  environment.push_back("LEAP_MARKET_DATA_URL=" + base_url);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  Finished finished;
  if (posix_spawn(&child, LEAP_CLI_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  finished.out = read_file(out_path);
  finished.err = read_file(err_path);
  std::filesystem::remove_all(folder);
  return finished;
}

std::string printed(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += (all.empty() ? "" : "\n") + text + "\n";
  return all;
}

std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

std::string demo_scenario() {
  std::ifstream file(LEAP_DEMO_SCENARIO);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class LeapCli : public ::testing::Test {
 protected:
  LeapCli() : market(demo_scenario()), installed(market.client) {}
  LoopbackMarket market;
  InstalledClient installed;
};

TEST_F(LeapCli, PrintsAnEvaluationExactlyAsFormatted) {
  const auto run = run_cli({"nvda", "150", in_days(430), "2"}, market.server.url());
  const auto expected = evaluate_leap("nvda", 150, in_days(430), 2);
  ASSERT_TRUE(expected.setup) << expected.error;
  EXPECT_EQ(run.out, printed(format_leap_result(expected)));
  EXPECT_EQ(run.status, 0);
}

TEST_F(LeapCli, WritesTheChartOfAnEvaluatedContract) {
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
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: 1840 x 1446, 8-bit truecolour.
  EXPECT_EQ(png.substr(16, 10), std::string("\0\0\x07\x30\0\0\x05\xa6\x08\x02", 10));

  // A contract that is not listed has no chart: nothing is written.
  const auto missing = folder / "none.png";
  const auto error_run =
      run_cli({"NVDA", "151.5", in_days(430), "--chart=" + missing.string()}, market.server.url());
  EXPECT_EQ(error_run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A file that cannot be written is reported after the report itself.
  const auto unwritable = folder / "no-such-folder" / "x.png";
  const auto failed =
      run_cli({"NVDA", "150", in_days(430), "--chart", unwritable.string()}, market.server.url());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, run.out);
  EXPECT_THAT(failed.err, HasSubstr("could not write the chart"));
  std::filesystem::remove_all(folder);
}

TEST_F(LeapCli, PrintsAListingExactlyAsFormatted) {
  const auto run = run_cli({"NVDA"}, market.server.url());
  const auto expected = list_leap_expirations("NVDA");
  ASSERT_TRUE(expected.references) << expected.error;
  EXPECT_EQ(run.out, printed(format_leap_result(expected)));
  EXPECT_EQ(run.status, 0);
}

TEST_F(LeapCli, AnswersDataProblemsWithTheErrorTextAndStatusOne) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"NOSUCH"},
                                             {"NVDA", "151", in_days(430)},
                                             {"NVDA", "150", in_days(431), "3"},
                                             {"NVDA", "150", "2027-02-30"}}) {
    const auto run = run_cli(arguments, market.server.url());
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
  ASSERT_GT(texts.size(), 1u);
  EXPECT_THAT(run.out, StartsWith(texts[0] + "\n\n" + texts[1] + "\n"));
  EXPECT_EQ(run.out, printed(texts));
  EXPECT_EQ(run.status, 0);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* problem;
};

void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.name;
}

class LeapCliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(LeapCliUsage, IsRefusedWithTheUsageOnStandardError) {
  // No server: a usage error must not reach for market data.
  const auto run = run_cli(GetParam().arguments, "http://127.0.0.1:9");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith(std::string("leap-cli: ") + GetParam().problem));
  EXPECT_THAT(run.err, HasSubstr("usage: leap-cli SYMBOL\n"));
}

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
        UsageCase{"ChartOfAListing", {"NVDA", "--chart", "x.png"}, "--chart needs a contract"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LeapCliHelp, PrintsTheUsageOnStandardOutput) {
  const auto run = run_cli({"--help"}, "http://127.0.0.1:9");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("usage: leap-cli SYMBOL\n"));
  EXPECT_EQ(run.err, "");
}

TEST(LeapCliLimits, AcceptsTheBoundsOfTheContractCount) {
  LoopbackMarket market(demo_scenario());
  for (const char* count : {"1", "500"}) {
    const auto run = run_cli({"NVDA", "150", in_days(430), count}, market.server.url());
    EXPECT_EQ(run.status, 0) << count;
    EXPECT_THAT(run.out, HasSubstr(std::string("(at expiry, ") + count + " contract"));
  }
}

}  // namespace
}  // namespace leap::testing
