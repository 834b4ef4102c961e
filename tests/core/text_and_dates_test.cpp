/*
 * Checks the text and calendar helpers: symbol clean-up, length in code points, date parsing and
 * day arithmetic. Inputs are paired with exact results, and parse_date answers malformed text with
 * an empty optional instead of throwing.
 */
#include <gtest/gtest.h>

#include "leap_common/dates.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

TEST(NormalizeSymbol, UpperCasesFullyThenTrimsUnicodeWhiteSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {" nvda ", "NVDA"},
      {"brk.b", "BRK.B"},
      {"\t\u00A0spy\u3000\n", "SPY"},  // no-break and ideographic spaces count as white space
      {"stra\u00DFe", "STRASSE"},      // full case mapping: one letter becomes two
      {"\u00E4bc", "\u00C4BC"},
      {"a b", "A B"},  // inner white space stays
      {"", ""},
      {"   ", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_symbol(input), expected) << input;
}

TEST(CodePointLength, CountsCodePointsNotBytes) {
  EXPECT_EQ(code_point_length(""), 0u);
  EXPECT_EQ(code_point_length("abc"), 3u);
  EXPECT_EQ(code_point_length("\u2500\u2500"), 2u);
  EXPECT_EQ(code_point_length("\U0001F4C8 x"), 3u);
  // The warning sign and its variation selector show as one symbol but count as two.
  EXPECT_EQ(code_point_length("\u26A0\uFE0F"), 2u);
}

TEST(ParseDate, AcceptsOnlyStrictYearMonthDay) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::year;
  const Date jan15{year{2027}, month{1}, day{15}};
  const Date jan5{year{2027}, month{1}, day{5}};
  // Month and day may have one digit, and a space may pad the day but not the month. Three digits,
  // a space around the text, year 0 and days missing from the calendar are refused: February 29
  // exists in 2028 but not in 2027.
  const std::pair<const char*, std::optional<Date>> cases[] = {
      {"2027-01-15", jan15},
      {"2027-1-15", jan15},
      {"2027-1-5", jan5},
      {"2027-01- 5", jan5},
      {"2028-02-29", Date{year{2028}, month{2}, day{29}}},
      {"2027-02-29", std::nullopt},
      {"2027-02-30", std::nullopt},
      {"2027-13-01", std::nullopt},
      {"2027-00-10", std::nullopt},
      {"2027-01-00", std::nullopt},
      {"15-01-2027", std::nullopt},
      {"2027/01/05", std::nullopt},
      {" 2027-01-05", std::nullopt},
      {"2027-01-05 ", std::nullopt},
      {"2027-01-005", std::nullopt},
      {"27-01-05", std::nullopt},
      {"0000-01-05", std::nullopt},
      {"2027-01-", std::nullopt},
      {"2027- 1-05", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_date(text), expected) << text;
}

TEST(Dates, DifferencesAndIsoText) {
  const Date today{std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{30}};
  // days_between counts from its first argument to its second, so an earlier second date gives a
  // negative number.
  EXPECT_EQ(days_between(today, add_days(today, 365)), 365);
  EXPECT_EQ(days_between(today, add_days(today, -1)), -1);
  EXPECT_EQ(format_iso_date(add_days(today, 3)), "2026-01-02");
}

}  // namespace
}  // namespace leap
