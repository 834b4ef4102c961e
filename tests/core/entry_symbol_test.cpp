// Every entry point normalises the typed symbol itself, once, and asks only for what it made.
#include <gtest/gtest.h>

#include <functional>
#include <leap/analysis.hpp>

#include "core_fixture.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/entry_points.hpp"

namespace leap::testing {
namespace {

class EntrySymbolTest : public CoreTest {
 protected:
  // in_days reads the base class's today, which is already set here because base members are
  // initialised before those of the derived class.
  const std::string expiry = in_days(400);

  // The base SetUp has to come first: it creates the market that the next statement writes to.
  void SetUp() override {
    CoreTest::SetUp();
    // One priced call 400 days out is enough for the five entry points to find data when they ask
    // for the right symbol.
    market->set_symbol("NVDA", {.last_price = 150.0,
                                .expirations = {expiry},
                                .chains = {{expiry, {row(150, 20.0, 21.0, std::nullopt, 0.4)}}}});
  }
};

TEST_F(EntrySymbolTest, EveryEntryPointAsksForTheNormalisedSymbolAndAnswersWithIt) {
  // Each call answers with the symbol it reports, or "" when its answer carries none, and with
  // whether it found data.
  struct Case {
    const char* entry_point;
    std::function<std::pair<std::string, bool>(std::string_view)> call;
  };
  const Case cases[] = {
      {"get_leap_expirations",
       [&](std::string_view typed) {
         const auto answer = get_leap_expirations_on(typed, today);
         // The empty string skips the comparison of the answered symbol below; the symbols opened
         // on the market are still checked.
         return std::pair{std::string(), answer.message.empty()};
       }},
      {"get_call_choices",
       [&](std::string_view typed) {
         const auto answer = get_call_choices(typed, expiry);
         return std::pair{std::string(), answer.message.empty()};
       }},
      {"evaluate_leap",
       [&](std::string_view typed) {
         const auto result = evaluate_leap_on(typed, 150, expiry, 1, today);
         return std::pair{result.symbol, result.error.empty()};
       }},
      {"list_leap_expirations",
       [&](std::string_view typed) {
         const auto result = list_leap_expirations_on(typed, today);
         return std::pair{result.symbol, result.error.empty()};
       }},
      {"compare_leaps",
       [&](std::string_view typed) {
         const auto comparison = compare_leaps_on(typed, {}, today);
         return std::pair{comparison.symbol, comparison.message.empty()};
       }},
  };
  for (const auto& c : cases) {
    // Covers plain spaces, the wide space U+3000 with a tab and mixed case, and a symbol that
    // needs no change.
    for (const std::string_view typed : {" nvda ", "\u3000Nvda\t", "NVDA"}) {
      // The market keeps its list across calls, so the entries from this index on belong to the
      // call under test.
      const std::size_t before = market->opened_symbols().size();
      const auto [answered, found] = c.call(typed);
      EXPECT_TRUE(found) << c.entry_point << " '" << typed << "'";
      if (!answered.empty()) {
        EXPECT_EQ(answered, "NVDA") << c.entry_point;
      }
      const auto opened = market->opened_symbols();
      // Without a new entry the loop below would check nothing and pass.
      ASSERT_GT(opened.size(), before) << c.entry_point;
      for (std::size_t i = before; i < opened.size(); ++i) {
        EXPECT_EQ(opened[i], "NVDA") << c.entry_point << " '" << typed << "'";
      }
    }
  }
}

}  // namespace
}  // namespace leap::testing
