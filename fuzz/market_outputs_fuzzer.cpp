// Market data of any shape the readers can give, through the entry points to every output: the
// texts, the analysis, the comparison, the chart's picture and PNG, its grid CSV and pointing.
// Texts are valid UTF-8, messages fit, no number reads "nan" or "inf", and pictures have the
// promised size.
#include <fuzzer/FuzzedDataProvider.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/leap.hpp>
#include <leap/market_data.hpp>
#include <leap_chart/profit_picture.hpp>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "decoded_png.hpp"
#include "fuzz_checks.hpp"
#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/picture_render.hpp"
#include "leap_common/dates.hpp"
#include "leap_detail/result_text.hpp"
#include "leap_detail/unicode.hpp"

namespace {

using leap_fuzz::require;

// These caps bound a run's script: at most 10 chains of 10 rows, so 100 rows in all.
constexpr std::size_t kMostExpirations = 10;
constexpr std::size_t kMostRows = 10;
constexpr std::size_t kMostCloses = 6;
const std::string kSymbol = "FUZZ";

// What the service answers this run; an absent failure kind means the request succeeds.
struct Script {
  // Absent and NaN are different cases here: nullopt stands for a price that was not given, while
  // a NaN is a price that was given and is unusable.
  std::optional<double> last_price;
  std::vector<leap::DailyBar> closes;
  std::vector<std::string> expirations;
  // Keyed by the expiration text exactly as listed, so a date listed twice shares one chain.
  std::map<std::string, std::vector<leap::ChainRow>> chains;
  std::uint8_t failures = 0;  // bit 0 price, 1 closes, 2 expirations, 3 chains; bit 4: not found
};

// Bit 4 only picks the kind of exception and fails nothing by itself: 0x12 makes the closes throw
// NotFoundError, 0x02 makes them throw FeedError, and 0x10 alone lets every request succeed.
[[noreturn]] void fail(const Script& script) {
  if (script.failures & 0x10) throw leap::NotFoundError("scripted: not found");
  throw leap::FeedError("scripted: feed error");
}

// Answers each request from the script, testing the request's failure bit before it returns any
// data. It holds a reference, not a copy, so the script must outlive the feed, and a feed kept
// into the next run would answer from that run's script.
class ScriptedFeed final : public leap::TickerFeed {
 public:
  explicit ScriptedFeed(const Script& script) : script_(script) {}
  std::optional<double> fetch_last_price() override {
    if (script_.failures & 0x01) fail(script_);
    return script_.last_price;
  }
  std::vector<leap::DailyBar> fetch_daily_closes(std::string_view) override {
    if (script_.failures & 0x02) fail(script_);
    return script_.closes;
  }
  std::vector<std::string> fetch_expirations() override {
    if (script_.failures & 0x04) fail(script_);
    return script_.expirations;
  }
  std::vector<leap::ChainRow> fetch_calls(std::string_view expiration) override {
    if (script_.failures & 0x08) fail(script_);
    // An expiration with no chain in the script gives an empty list, not an error. This is how an
    // expiration that was never listed reaches the callers.
    const auto found = script_.chains.find(std::string(expiration));
    return found == script_.chains.end() ? std::vector<leap::ChainRow>{} : found->second;
  }

 private:
  const Script& script_;
};

// Installed once for the whole process; each run assigns a new script before it calls the library.
// Every feed it opens reads that one script, whatever symbol is asked for.
class ScriptedClient final : public leap::MarketDataClient {
 public:
  Script script;
  std::unique_ptr<leap::TickerFeed> open_feed(std::string_view) override {
    return std::make_unique<ScriptedFeed>(script);
  }
};

// A value the JSON reader can produce: ordinary prices, edges of the readers' ranges, and
// values no listing has.
double wild_number(FuzzedDataProvider& input, double typical) {
  // Eight of the twelve outcomes are special cases and the other four, 8 to 11, are ordinary
  // values from 0 to typical. A draw from an input that has run out gives the lowest value, so an
  // exhausted input yields NaN here.
  switch (input.ConsumeIntegralInRange(0, 11)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -std::numeric_limits<double>::infinity();
    case 3:
      return input.ConsumeBool() ? 0.0 : -0.0;
    case 4:
      return -input.ConsumeFloatingPointInRange(0.0, 1e9);
    case 5:
      // The last value is the largest finite double, so nearly any multiplication by more than one
      // turns it into infinity.
      return input.PickValueInArray({1e7, 1e7 + 1, 1e9, 1e13, 1e300, 1.7976931348623157e308});
    case 6:
      return input.PickValueInArray({1e-300, 4.9e-324, 1e-9, 0.001, 0.005, 0.0049999});
    case 7:
      // Covers the whole finite range of double, negative numbers included, but gives no NaN or
      // infinity; cases 0 to 2 supply those.
      return input.ConsumeFloatingPoint<double>();
    default:
      return input.ConsumeFloatingPointInRange(0.0, typical);
  }
}

std::optional<double> maybe(FuzzedDataProvider& input, double typical) {
  // Absent once in eight draws, and also whenever the input has run out, so a short input ends in
  // missing fields instead of NaNs.
  if (input.ConsumeIntegralInRange(0, 7) == 0) return std::nullopt;
  return wild_number(input, typical);
}

// Mostly real dates around today, now and then text that is no date at all.
std::string expiration_text(FuzzedDataProvider& input, leap::Date today) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: {
      // Digits and separators only, so that no "nan" or "inf" comes from the input itself.
      static constexpr char kAlphabet[] = "0123456789-/ :TZ";
      std::string text;
      const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 14);
      for (std::size_t i = 0; i < length; ++i) {
        // The array holds 16 characters and a terminating NUL, so sizeof is 17 and the last index
        // wanted is 15. Subtracting only 1 would let the NUL into the text.
        text += kAlphabet[input.ConsumeIntegralInRange<std::size_t>(0, sizeof kAlphabet - 2)];
      }
      return text;
    }
    case 1:
      // From 400 days ago up to today itself, so both expired dates and a call expiring today
      // occur.
      return leap::format_iso_date(leap::add_days(today, input.ConsumeIntegralInRange(-400, 0)));
    case 2:
      // Three million days is about 8,200 years, which carries some dates past the year 9999 and
      // so to years of more than four digits.
      return leap::format_iso_date(
          leap::add_days(today, input.ConsumeIntegralInRange(0, 3'000'000)));
    default:
      return leap::format_iso_date(leap::add_days(today, input.ConsumeIntegralInRange(1, 1500)));
  }
}

leap::ChainRow chain_row(FuzzedDataProvider& input, double price) {
  leap::ChainRow row;
  // Strikes near the price reach the comparison's window and the nearest-the-money pick.
  if (input.ConsumeBool() && std::isfinite(price) && price > 0) {
    // Doubling, rounding and halving puts the strike on a multiple of 0.50: a price of 100 with a
    // factor of 0.7533 gives 150.66, then 151, then 75.5. A very small price can round to a strike
    // of 0, and a huge one can overflow to infinity, so this branch yields unusable strikes too.
    row.strike = std::round(price * input.ConsumeFloatingPointInRange(0.3, 1.7) * 2) / 2;
  } else {
    row.strike = maybe(input, 2000.0);
  }
  row.bid = maybe(input, 300.0);
  row.ask = maybe(input, 300.0);
  row.last_price = maybe(input, 300.0);
  row.implied_volatility = maybe(input, 3.0);
  row.open_interest = maybe(input, 50'000.0);
  row.volume = maybe(input, 5'000.0);
  // About half of the counts that are present become whole numbers and the rest keep their
  // fraction. NaN and the infinities pass through std::round unchanged.
  if (input.ConsumeBool() && row.open_interest) row.open_interest = std::round(*row.open_interest);
  if (input.ConsumeBool() && row.volume) row.volume = std::round(*row.volume);
  return row;
}

// Builds the whole script from the input in a fixed order. Each draw consumes input, so adding,
// removing or moving one changes what every saved input means from that point on.
Script script_of(FuzzedDataProvider& input, leap::Date today) {
  Script script;
  // One script in eight draws a random failure byte. When the input has run out that byte is 0, so
  // an empty input gives a feed that answers every request.
  script.failures = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<std::uint8_t>()
                                                            : std::uint8_t{0};
  script.last_price = maybe(input, 1000.0);
  const auto closes = input.ConsumeIntegralInRange<std::size_t>(0, kMostCloses);
  for (std::size_t i = 0; i < closes; ++i) script.closes.push_back({maybe(input, 1000.0)});
  // The price the strikes are placed around: the last price, else the newest entry of the closes,
  // else 0. A NaN last price counts as present and stays, which is why chain_row tests for a
  // finite positive price.
  const double price = script.last_price.value_or(
      script.closes.empty() ? 0.0 : script.closes.back().close.value_or(0.0));
  const auto expirations = input.ConsumeIntegralInRange<std::size_t>(0, kMostExpirations);
  for (std::size_t i = 0; i < expirations; ++i) {
    // Now and then a date listed twice.
    if (!script.expirations.empty() && input.ConsumeIntegralInRange(0, 9) == 0) {
      script.expirations.push_back(script.expirations[input.ConsumeIntegralInRange<std::size_t>(
          0, script.expirations.size() - 1)]);
    } else {
      script.expirations.push_back(expiration_text(input, today));
    }
  }
  for (const std::string& expiration : script.expirations) {
    auto& rows = script.chains[expiration];
    // A repeated expiration finds its rows already made and keeps them; without this test its
    // second visit would append more rows to the same chain. A chain that came out empty gets
    // another draw.
    if (!rows.empty()) continue;
    const auto count = input.ConsumeIntegralInRange<std::size_t>(0, kMostRows);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(chain_row(input, price));
  }
  return script;
}

// A number written from a NaN or an infinity: "nan", "inf", "infinity" in any case, with no
// letter before it.
bool shows_non_finite(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // the bytes of non-ASCII characters can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string_view word : {"nan", "inf"}) {
    for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      const bool letter_before = at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1]));
      const std::size_t end = at + word.size();
      // A letter after the word clears it unless the text goes on with "inity", which completes
      // "infinity". compare shortens its range at the end of the text, so a match close to the end
      // is fine.
      const bool letter_after = end < lower.size() &&
                                std::isalpha(static_cast<unsigned char>(lower[end])) &&
                                lower.compare(end, 5, "inity") != 0;
      if (!letter_before && !letter_after) return true;
    }
  }
  return false;
}

// Prints which text failed before require reports the broken rule, since the same two rules serve
// every output. An invalid text is named but not printed.
void check_text(std::string_view text, const char* what) {
  if (!leap_fuzz::valid_utf8(text)) {
    std::fprintf(stderr, "%s: invalid UTF-8\n", what);
    require(false, "a text is valid UTF-8");
  }
  if (shows_non_finite(text)) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
    require(false, "no text shows nan or inf");
  }
}

bool finite_and_positive(double value) {
  return std::isfinite(value) && value > 0;
}

void check_expirations(const leap::ExpirationsAnswer& answer, const Script& script) {
  check_text(answer.message, "expirations message");
  // An answer with a message is judged by its message alone; the price and the list are checked
  // only when the message is empty.
  if (!answer.message.empty()) return;
  require(finite_and_positive(answer.price), "a price is offered only when usable");
  // The set merges dates listed twice, so count is 1 for a listed date however often it was
  // listed.
  const std::set<std::string> listed(script.expirations.begin(), script.expirations.end());
  for (std::size_t i = 0; i < answer.expirations.size(); ++i) {
    const auto& [expiration, dte] = answer.expirations[i];
    require(listed.count(expiration) == 1, "an offered expiration was listed");
    require(leap::parse_date(expiration).has_value(), "an offered expiration is a date");
    require(dte >= 0, "an offered expiration is not past");
    // Compares the texts themselves and allows equal neighbours, because the script can list a
    // date twice.
    if (i > 0) require(answer.expirations[i - 1].first <= expiration, "expirations in date order");
  }
}

// The choices are checked whether or not there is a message. The strike and premium must be
// positive, while the quotes and the volatility need only be finite, so a bid of 0 passes.
void check_choices(const leap::CallChoicesAnswer& answer) {
  check_text(answer.message, "call choices message");
  for (const leap::CallChoice& choice : answer.choices) {
    require(finite_and_positive(choice.strike), "a choice has a usable strike");
    require(finite_and_positive(choice.premium), "a choice has a usable premium");
    require(std::isfinite(choice.bid) && std::isfinite(choice.ask), "a choice's quotes are finite");
    require(std::isfinite(choice.implied_vol), "a choice's volatility is finite");
    if (choice.spread_pct) require(std::isfinite(*choice.spread_pct), "a spread is finite");
  }
}

void check_result_texts(const leap::LeapResult& result) {
  // Each term counts as 0 or 1, so the sum is the number of kinds present. A result with none of
  // them fails just like one with two.
  const int kinds =
      !result.error.empty() + result.setup.has_value() + result.references.has_value();
  require(kinds == 1, "a result is exactly one of error, setup, references");
  for (const std::string& text : leap::format_leap_result(result)) {
    check_text(text, "result text");
    // The limit is counted in code points, not bytes, so a text with multi-byte characters may be
    // longer than MESSAGE_LIMIT in bytes.
    require(leap::code_point_length(text) <= leap::MESSAGE_LIMIT, "a text fits one message");
  }
}

void check_analysis(const leap::LeapSetup& setup, const leap::AnalysisOptions& options) {
  const leap::PositionAnalysis analysis = leap::analyze_setup(setup, options);
  check_text(leap::format_position_analysis(setup, analysis), "position analysis");
  for (const leap::PositionFigure& figure : leap::position_figures()) {
    // A per-target figure is read once for each entry of TARGET_GAINS; any other figure is read
    // once, with target 0.
    const std::size_t targets = figure.per_target ? leap::TARGET_GAINS.size() : 1;
    for (std::size_t target = 0; target < targets; ++target) {
      const leap::FigureContext context{setup, analysis, target};
      const std::optional<double> value = leap::figure_value(figure, context);
      // An infinite value is allowed here but a NaN is not. The texts are held to more: check_text
      // accepts neither, so an infinity has to be written some other way.
      require(!value || !std::isnan(*value), "no figure of a finite setup is NaN");
      check_text(leap::figure_text(figure, context, leap::Notation::terminal), "figure");
      check_text(leap::figure_text(figure, context, leap::Notation::window), "figure");
      check_text(leap::figure_label(figure, target), "figure label");
    }
  }
}

// Runs a comparison over the same script and writes every figure of every row in both notations,
// so a row with odd quotes is tried in each column.
void check_comparison(const leap::CompareOptions& options) {
  const leap::LeapComparison comparison = leap::compare_leaps(kSymbol, options);
  require(comparison.rows.size() <= options.max_rows, "a comparison keeps to its rows");
  check_text(comparison.message, "comparison message");
  check_text(leap::format_comparison(comparison), "comparison");
  for (const leap::ComparedCall& call : comparison.rows) {
    for (const leap::ComparisonFigure& figure : leap::comparison_figures()) {
      check_text(leap::comparison_text(figure, call, leap::Notation::terminal), "compared");
      check_text(leap::comparison_text(figure, call, leap::Notation::window), "compared");
    }
  }
}

const leap_chart::ChartFonts& builtin_fonts() {
  // Loaded on the first call and then shared by all runs. The object is deliberately held by a
  // pointer that is never deleted, so no destructor runs at process exit.
  static const auto* const fonts =
      new leap_chart::ChartFonts(leap_chart::_load_fonts(leap_chart::_font_finder_over({})));
  return *fonts;
}

void check_grid(const leap_chart::ChartGrid& grid, FuzzedDataProvider& input) {
  const std::string csv = leap_chart::grid_csv(grid);
  check_text(csv, "grid CSV");
  // Counting newlines also requires one at the end of the last row: 3 prices need 4 newlines, the
  // header's included.
  require(std::count(csv.begin(), csv.end(), '\n') ==
              static_cast<std::ptrdiff_t>(grid.prices.size() + 1),
          "the CSV has a line per row and its header");
  require(grid.column_edges.size() == grid.columns.size() + 1 &&
              grid.row_edges.size() == grid.prices.size() + 1,
          "a grid has an edge more than cells");
  for (std::size_t row = 0; row < grid.prices.size(); ++row) {
    for (std::size_t column = 0; column < grid.columns.size(); ++column) {
      const leap_chart::PixelRect cell = grid.cell(static_cast<int>(row), static_cast<int>(column));
      // A cell excludes its right and bottom edges, so one of zero width or height contains no
      // point to test. From 2 pixels up the middle is well inside: a cell from 10 to 12 is tested
      // at 11.
      if (cell.right - cell.left < 2 || cell.bottom - cell.top < 2) continue;
      const auto hit = leap_chart::hit_test(grid, (cell.left + cell.right) / 2.0,
                                            (cell.top + cell.bottom) / 2.0);
      require(hit && hit->row == static_cast<int>(row) && hit->column == static_cast<int>(column),
              "a cell's middle points at that cell");
    }
  }
  for (std::size_t row = 1; row < grid.prices.size(); ++row) {
    // Cents repeat below a price of 0.15, so equal neighbours are allowed.
    require(grid.prices[row] <= grid.prices[row - 1], "rows go from the highest price down");
  }
  for (const leap_chart::GridColumn& column : grid.columns) {
    require(leap::parse_date(column.date).has_value(), "a column's date is a date");
    require(column.offset >= 0 && column.days_left >= 0, "a column lies from today to expiry");
  }
  const leap_chart::PixelRect outer = grid.outer();
  // Up to four free points, stopping when the input ends, since after that every coordinate would
  // be the same NaN.
  for (int k = 0; k < 4 && input.remaining_bytes() > 0; ++k) {
    const double x = wild_number(input, 2000.0);
    const double y = wild_number(input, 2000.0);
    const auto hit = leap_chart::hit_test(grid, x, y);
    // Left and top edges count as inside, right and bottom as outside, so a point on a shared edge
    // belongs to one cell only. Every comparison with NaN is false, so a NaN coordinate must hit
    // nothing.
    const bool inside = x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
    require(hit.has_value() == inside, "a point hits a cell exactly when inside the grid");
    if (hit) {
      const leap_chart::PixelRect cell = grid.cell(hit->row, hit->column);
      require(x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom,
              "a point lies in the cell it hits");
    }
  }
}

void check_chart(const leap::LeapSetup& setup, FuzzedDataProvider& input) {
  // The picture is drawn as of the setup's own date, with the local date used only if as_of does
  // not parse.
  const leap::Date today = leap::parse_date(setup.as_of).value_or(leap::today_local());
  leap_chart::WhatIf what_if;
  if (input.ConsumeBool()) what_if.implied_vol = input.ConsumeFloatingPointInRange(0.0, 1000.0);
  // The range 0 to dte must not be reversed, because FuzzedDataProvider aborts when the minimum is
  // above the maximum; hence the test for a dte of at least 0.
  if (input.ConsumeBool() && setup.dte >= 0) {
    what_if.date_line = input.ConsumeIntegralInRange(0, setup.dte);
  }
  const std::string branding = input.ConsumeRandomLengthString(60);
  // The full size now and then: its pixels take a second a run under the sanitizers. An input
  // that has run out reads as the smallest scale.
  const bool full_size = input.ConsumeIntegralInRange(0, 31) == 31;
  const double scale = full_size ? 1.0 : input.ConsumeFloatingPointInRange(0.05, 0.25);
  // Random bytes are often not valid UTF-8, so a fixed text takes their place and the renderer is
  // given only valid branding.
  const std::string branding_shown = leap_fuzz::valid_utf8(branding) ? branding : "brand";
  const leap_chart::ProfitPicture picture = leap_chart::_render_profit_picture(
      setup, what_if, scale, branding_shown, today, builtin_fonts());
  // Rounded to the nearest pixel, not cut off; the size check below expects the renderer to round
  // the same way.
  const int width = static_cast<int>(std::lround(leap_chart::CHART_WIDTH * scale));
  const int height = static_cast<int>(std::lround(leap_chart::CHART_HEIGHT * scale));
  require(picture.image.width == width && picture.image.height == height,
          "a picture has its scale's size");
  // Encodes and decodes again, so the size is checked in the finished PNG as well as in the
  // picture in memory.
  const auto png = leap_chart::encode_picture_png(picture.image);
  const auto decoded = leap_chart::testing::decode_png(png);
  require(decoded.width == width && decoded.height == height, "the PNG decodes to the size");
  // The two are comparable only at scale 1 and with no what-if values, as _build_profit_chart
  // takes neither. The match is byte for byte, so both paths must use the same fonts, here the
  // ones found with an empty finder.
  if (full_size && what_if.is_none()) {
    require(png == leap_chart::_build_profit_chart(setup, branding_shown, today,
                                                   leap_chart::_font_finder_over({})),
            "the plain picture is the chart's PNG");
  }
  check_grid(picture.grid, input);
}

}  // namespace

// libFuzzer calls this once, before the first input. spdlog throws when a logger name is
// registered twice, so "leap" must not have been registered earlier. Loading the fonts here keeps
// that cost out of the first run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The warnings of bad market data would fill the fuzzer's output and slow every run.
  spdlog::register_logger(
      std::make_shared<spdlog::logger>("leap", std::make_shared<spdlog::sinks::null_sink_mt>()));
  builtin_fonts();
  return 0;
}

// One run scripts a market and then asks for the expirations, the call choices, the evaluation and
// the listing; the analysis and the chart follow only if the evaluation gave a setup. The
// library's own errors for scripted failures are not caught here, so an exception leaving any
// entry point ends the fuzzer as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto client = [] {
    auto made = std::make_shared<ScriptedClient>();
    leap::set_market_data_client(made);
    return made;
  }();
  FuzzedDataProvider input(data, size);
  const leap::Date today = leap::today_local();
  // Must come before the first library call, since the installed client answers from this object.
  client->script = script_of(input, today);
  const Script& script = client->script;

  check_expirations(leap::get_leap_expirations(kSymbol), script);

  // One time in ten, or when nothing is listed, the expiration is drawn afresh, so the entry
  // points also meet dates the feed never offered and texts that are no date.
  std::string expiration = script.expirations.empty() || input.ConsumeIntegralInRange(0, 9) == 0
                               ? expiration_text(input, today)
                               : script.expirations[input.ConsumeIntegralInRange<std::size_t>(
                                     0, script.expirations.size() - 1)];
  check_choices(leap::get_call_choices(kSymbol, expiration));

  // The two branches differ in kind, so the result is a temporary copy; binding it to a const
  // reference keeps it alive to the end of the function.
  const auto& rows = script.chains.count(expiration) ? script.chains.at(expiration)
                                                     : std::vector<leap::ChainRow>{};
  double strike = wild_number(input, 2000.0);
  // About half the time a listed strike replaces the wild one, as a random number would hardly
  // ever match a row. A row without a strike leaves the wild value in place.
  if (!rows.empty() && input.ConsumeBool()) {
    strike =
        rows[input.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1)].strike.value_or(strike);
  }
  // Goes two past each end, from -2 to MAX_CONTRACTS + 2, so zero, negative and too large counts
  // are tried along with the valid ones.
  const int contracts = input.ConsumeIntegralInRange(-2, leap::MAX_CONTRACTS + 2);
  const leap::LeapResult evaluated = leap::evaluate_leap(kSymbol, strike, expiration, contracts);
  check_result_texts(evaluated);
  check_result_texts(leap::list_leap_expirations(kSymbol));

  leap::AnalysisOptions analysis;
  // The limit is in percent and the option is a fraction, so a limit of 20 would allow values from
  // 0 to 0.2.
  analysis.dividend_yield =
      input.ConsumeFloatingPointInRange(0.0, leap::MAX_DIVIDEND_YIELD_PCT / 100.0);
  if (evaluated.setup) check_analysis(*evaluated.setup, analysis);

  if (input.ConsumeBool()) {
    leap::CompareOptions compare;
    compare.analysis = analysis;
    compare.max_chains_in_flight = 1;  // the chains on this thread, one after another
    compare.max_rows = input.ConsumeIntegralInRange<std::size_t>(1, 60);
    check_comparison(compare);
  }

  // Comes last because check_chart and its grid check use up whatever input is left, including the
  // free points to hit.
  if (evaluated.setup && input.ConsumeBool()) check_chart(*evaluated.setup, input);
  return 0;
}
