/*
 * Draws an option's profit grid into a picture of exactly the width and height the caller asks
 * for. The plan supplies dates, prices and profits; text sizes are then tried from large to small,
 * with one helper measuring the layout across and another adding up the height, until text and
 * rows fit. Drawing follows from top to bottom with one running y, and it has to spend the height
 * just as the measuring counted it. Every text goes through one drawer, which also records its box
 * for the result. Fonts come from a cache guarded by a mutex, shared by callers of the public
 * entry point.
 */
#include "leap_chart_detail/fitted_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <leap/figures.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "leap_chart_detail/canvas.hpp"
#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/labels.hpp"
#include "leap_chart_detail/picture_grid.hpp"
#include "leap_chart_detail/setup_date.hpp"

namespace leap_chart {
namespace {

// Tried in this order, and the first file that loads wins. The condensed faces lead because
// narrower text lets larger sizes pass the column test.
constexpr std::array<const char*, 3> kBoldFiles = {"DejaVuSansCondensed-Bold.ttf", "arialbd.ttf",
                                                   "DejaVuSans-Bold.ttf"};
constexpr std::array<const char*, 3> kRegularFiles = {"DejaVuSansCondensed.ttf", "arial.ttf",
                                                      "DejaVuSans.ttf"};

// Rounded up so that a line keeps at least 1.3 times its text size: size 11 gives 14.3 and so 15
// pixels.
int line_height(int size) {
  return static_cast<int>(std::ceil(size * 1.3));
}

// Rounds to the nearest whole number before applying the floor: at_least(3, 4.5) is 5 and
// at_least(3, 1.2) is 3.
int at_least(int floor, double value) {
  return std::max(floor, static_cast<int>(std::lround(value)));
}

// What the picture keeps beyond its title, its date headings and its grid.
struct Detail {
  bool subtitle = false;
  bool legend = false;
  bool days_left = false;
  // 2 asks for both long lines and 1 for the short one. This is reserved height: a line too wide
  // for the picture is left out when drawing, but its space stays.
  int footer_lines = 0;
};
// Richest first: the footer goes first, then the legend, the subtitle, the days to expiry.
constexpr std::array<Detail, 6> kDetails = {{{true, true, true, 2},
                                             {true, true, true, 1},
                                             {true, true, true, 0},
                                             {true, false, true, 0},
                                             {false, false, true, 0},
                                             {false, false, false, 0}}};

// From widest to narrowest. With two_lines the second line takes the place of the days to expiry,
// so those are neither measured nor drawn.
enum class DateForm { bold_line, regular_line, two_lines };

// Where the grid lies across the picture and how its labels are written.
struct Across {
  // These flags record the forms that were measured. Drawing has to use the same ones, or text can
  // outgrow its column.
  bool whole_prices = false;
  bool compact_values = false;
  bool bold_values = true;
  bool plain_profits = false;  // profits without their "+": the green says it
  bool short_tags = false;
  DateForm dates = DateForm::bold_line;
  double price_width = 0.0;
  // Pixel positions of the grid's outer edges. The columns share the span between them evenly.
  int grid_left = 0;
  int grid_right = 0;
  // False when even the shortest forms were wider than a column; the other members then describe
  // that last attempt.
  bool fits = false;
};

// Used for both measuring and drawing, so the widths agree. Only a leading plus is dropped; a loss
// keeps its sign.
std::string value_text(double profit, bool compact, bool plain) {
  std::string text = compact ? _compact_value_label(profit) : _value_label(profit);
  if (plain && text.starts_with('+')) text.erase(0, 1);
  return text;
}

// Draws texts with their digits' middle on a line and records what it drew.
class TextDrawer {
 public:
  TextDrawer(Canvas& canvas, std::vector<DrawnText>& record) : canvas_(canvas), record_(record) {}

  void draw(TextRole role, const ChartFont& font, int size, const std::string& text, double left,
            double middle, Rgb ink) {
    // The digit's ink, not the text's own, sets the height, so texts of one font and size on the
    // same middle share a baseline whatever letters they hold.
    const ChartFont::Ink digits = font.ink("0");
    // A whole-pixel baseline keeps small text sharp.
    const double baseline =
        std::round(middle - digits.top - digits.height / 2 + font.ascent()) - font.ascent();
    // From here on, baseline holds the y of the line's top, since the ascent was taken off again
    // after rounding. With middle 50, digit top 4, digit height 10 and ascent 14.5, the top would
    // be 41 and the real baseline 55.5; that rounds to 56, so the top becomes 41.5.
    const double x = std::round(left);
    canvas_.draw_text(font, text, x, baseline, ink);
    const ChartFont::Ink ink_box = font.ink(text);
    // Left and top round down, right and bottom round up, so the recorded box encloses the ink
    // even where it covers part of a pixel.
    record_.push_back(
        {role, text, size,
         PixelRect{static_cast<int>(std::floor(x + ink_box.left)),
                   static_cast<int>(std::floor(baseline + ink_box.top)),
                   static_cast<int>(std::ceil(x + ink_box.left + ink_box.width)),
                   static_cast<int>(std::ceil(baseline + ink_box.top + ink_box.height))}});
  }

  // Text wider than the space gets a negative offset and sticks out equally on both sides; nothing
  // is clipped or shortened here.
  void centred(TextRole role, const ChartFont& font, int size, const std::string& text, double left,
               double width, double middle, Rgb ink) {
    draw(role, font, size, text, left + (width - font.text_width(text)) / 2, middle, ink);
  }

 private:
  // Both references are borrowed, so the canvas and the record must outlive the drawer.
  Canvas& canvas_;
  std::vector<DrawnText>& record_;
};

// The nearest row to a price inside the grid's range, or -1.
int nearest_row(const std::vector<double>& prices, double price) {
  // Expects prices from highest to lowest. The empty test has to come first, because front() and
  // back() need an element.
  if (prices.empty() || price > prices.front() || price < prices.back()) return -1;
  int nearest = 0;
  for (int row = 1; row < static_cast<int>(prices.size()); ++row) {
    // The strict comparison keeps the earlier, higher row on a tie: for 95 among 110, 100 and 90
    // the row of 100 wins.
    if (std::abs(prices[row] - price) < std::abs(prices[nearest] - price)) nearest = row;
  }
  return nearest;
}

// "now", "strike" and "breakeven" (or "b/e") on the rows nearest those prices.
std::vector<std::string> row_tags(const leap::LeapSetup& setup, const std::vector<double>& prices,
                                  bool short_tags) {
  // One entry per row, empty where nothing applies. The result is used for measuring the tag
  // column and again for drawing.
  std::vector<std::string> tags(prices.size());
  const auto add = [&](int row, const char* tag) {
    if (row < 0) return;
    // Tags that meet on one row are joined in the order they are added, so a strike nearest the
    // current price's row reads "now/strike".
    tags[row] += (tags[row].empty() ? "" : "/") + std::string(tag);
  };
  for (std::size_t row = 0; row < prices.size(); ++row) {
    if (_row_label(prices[row], setup.current_price).is_current) add(int(row), "now");
  }
  add(nearest_row(prices, setup.strike), "strike");
  // Break-even at expiry is strike plus premium: 100 and 12.5 give 112.5. Outside the grid's
  // prices nearest_row returns -1 and no tag is added.
  add(nearest_row(prices, setup.strike + setup.premium), short_tags ? "b/e" : "breakeven");
  return tags;
}

}  // namespace

FittedFonts::FittedFonts(FontFinder finder) : finder_(std::move(finder)) {}

ChartFont FittedFonts::font(int size, bool bold) {
  // Held through the loading as well, so two threads asking for the same size and weight cannot
  // both load it.
  const std::lock_guard lock(mutex_);
  const auto key = std::make_pair(size, bold);
  if (const auto found = loaded_.find(key); found != loaded_.end()) return found->second;
  ChartFont chosen;
  bool done = false;
  for (const char* candidate : bold ? kBoldFiles : kRegularFiles) {
    for (const std::string& path : finder_(candidate)) {
      if (auto font = ChartFont::load(path, size)) {
        chosen = *font;
        done = true;
        break;
      }
    }
    // The inner break leaves only the loop over paths; this one stops the less preferred files
    // from being tried.
    if (done) break;
  }
  // If no file loaded, the default ChartFont is stored too, so the search is not repeated for this
  // key.
  return loaded_.emplace(key, chosen).first->second;
}

FittedFonts& _shared_fitted_fonts() {
  // Deliberately not destroyed, so the cache stays usable while other static objects are torn down
  // at exit. The language makes the first call's initialisation thread-safe.
  static FittedFonts* const fonts = new FittedFonts(_system_font_finder());
  return *fonts;
}

FittedProfitPicture _render_fitted_profit_picture(const leap::LeapSetup& setup,
                                                  const WhatIf& what_if, int width, int height,
                                                  double pixel_ratio, std::string_view branding,
                                                  Date today, FittedFonts& fonts) {
  const int largest = static_cast<int>(CHART_WIDTH * MAX_PICTURE_SCALE);
  // Checked before any planning or allocation, so a bad size throws without side effects.
  if (width < 100 || height < 100 || width > largest || height > largest) {
    throw std::invalid_argument("profit chart: a fitted picture's sides must be 100 to " +
                                std::to_string(largest) + " pixels");
  }
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (!(pixel_ratio >= 1.0 && pixel_ratio <= MAX_PICTURE_SCALE)) {
    throw std::invalid_argument("profit chart: pixel ratio must be 1 to 4");
  }
  const PicturePlan plan = _plan_picture(setup, what_if, today);
  // Labels and tags below read the plan's setup rather than the argument, so they match the grid
  // that was planned with it.
  const leap::LeapSetup& seen = plan.setup;
  const ProfitGrid& grid = plan.grid;
  const int rows = static_cast<int>(grid.prices.size());
  const int columns = static_cast<int>(grid.dates.size());
  // Two measures run side by side: scale follows the picture's width, while r is the number of
  // picture pixels per screen pixel. Sizes that must stay legible use r, proportions use scale.
  const double scale = static_cast<double>(width) / CHART_WIDTH;
  const double r = pixel_ratio;
  // The smallest text wanted, in picture pixels. Dividing the width by r compares the width on
  // screen, so a dense display does not count as a wider picture.
  const int least = at_least(
      1, (width / r >= FITTED_LARGER_TEXT_WIDTH ? FITTED_MIN_TEXT + 1 : FITTED_MIN_TEXT) * r);
  // The larger of a legible minimum and a proportional size. With r at 2 and scale at 0.5 the
  // margin is max(6, 12) = 12 and the gap below is max(6, 5) = 6.
  const int margin = at_least(at_least(3, 3 * r), 24 * scale);
  const int gap = at_least(at_least(3, 3 * r), 10 * scale);

  const std::string title = _title_text(seen);
  const std::array<std::string, 2> subtitles = {
      _subtitle_text(seen, plan.marks.dividend_yield),
      _short_subtitle_text(seen, plan.marks.dividend_yield)};
  const std::array<std::string, 2> legends = {std::string(LEGEND), std::string(SHORT_LEGEND)};

  // Across the picture for a cell size: the widest labels first, then shorter ones.
  const auto lay_across = [&](int cell) {
    // Tries the label forms below with long and then short tags, and returns the first where the
    // widest profit fits its column. The price labels and tags take their room first; the columns
    // get what is left.
    const ChartFont bold = fonts.font(cell, true);
    const ChartFont regular = fonts.font(cell, false);
    const ChartFont small = fonts.font(least, false);
    Across across;
    // The tags' width, long and short.
    std::array<double, 2> tag_widths{};
    // The flag doubles as the index: 0 for long tags, 1 for short. The tag font does not depend on
    // the label forms, so measuring once is enough.
    for (const bool short_tags : {false, true}) {
      for (const std::string& tag : row_tags(seen, grid.prices, short_tags)) {
        tag_widths[short_tags] = std::max(tag_widths[short_tags], small.text_width(tag));
      }
    }
    // Shorter tags first, then the labels, each step losing less than the next.
    for (const auto [whole, compact, bold_values, plain] :
         std::array<std::array<bool, 4>, 6>{{{false, false, true, false},
                                             {true, false, true, false},
                                             {true, false, false, false},
                                             {true, true, true, false},
                                             {true, true, false, false},
                                             {true, true, false, true}}}) {
      for (const bool short_tags : {false, true}) {
        const double tag_width = tag_widths[short_tags];
        across = {whole, compact, bold_values, plain, short_tags, DateForm::bold_line,
                  0.0,   0,       0,           false};
        // Prices are drawn bold in every form, so they are measured in bold even when the values
        // are regular.
        for (double price : grid.prices) {
          const std::string label =
              whole ? _whole_price_label(price) : _row_label(price, -1.0).text;
          across.price_width = std::max(across.price_width, bold.text_width(label));
        }
        // With width 800, margin 20, gap 8, prices 41.3 wide and tags 50.2 wide, the grid runs
        // from 20 + 42 + 8 = 70 to 800 - 20 - 59 = 721. Without tags it would reach 780.
        across.grid_left = margin + static_cast<int>(std::ceil(across.price_width)) + gap;
        across.grid_right =
            width - margin - (tag_width > 0 ? static_cast<int>(std::ceil(tag_width)) + gap : 0);
        const double column_width = double(across.grid_right - across.grid_left) / columns;
        double widest = 0.0;
        const ChartFont& values = bold_values ? bold : regular;
        for (const auto& row : grid.profits) {
          for (double profit : row) {
            widest = std::max(widest, values.text_width(value_text(profit, compact, plain)));
          }
        }
        // Keeps r pixels clear on either side of the widest value. A negative column width, when
        // prices and tags leave no room, is turned down here too.
        if (widest + 2 * r > column_width) continue;
        double bold_dates = 0.0;
        double regular_dates = 0.0;
        for (const ColumnDate& date : grid.dates) {
          const std::string label = _column_date_label(date, seen.dte);
          bold_dates = std::max(bold_dates, bold.text_width(label));
          regular_dates = std::max(regular_dates, regular.text_width(label));
        }
        // Headings do not reject a layout, they only take a narrower form. In a column of 40 with
        // r at 1, bold at 39 needs 41 and fails, while regular at 37 needs 39 and is chosen.
        across.dates = bold_dates + 2 * r <= column_width      ? DateForm::bold_line
                       : regular_dates + 2 * r <= column_width ? DateForm::regular_line
                                                               : DateForm::two_lines;
        across.fits = true;
        return across;
      }
    }
    // Nothing fitted: the shortest forms of the last round are returned with fits still false, and
    // the caller decides whether to accept them.
    across.dates = DateForm::two_lines;
    return across;
  };

  // Down the picture: the rows' least height and everything else.
  // The lesser lines are never larger than the cells.
  const auto sizes_for = [&](int cell) {
    // Below the least size the floor follows the cell, so the lesser lines can shrink along with
    // it. For cell 12, least 11, r 1 and scale 0.5 the sizes are title 17, subtitle 11 and small
    // 11.
    const int floor = std::min(least, cell);
    return std::array<int, 3>{std::max(cell + at_least(2, 2 * r), at_least(1, 34 * scale)),
                              std::max(floor, at_least(1, 20 * scale)),
                              std::max(floor, at_least(1, 14 * scale))};
  };
  // Mirrors the drawing below: each line and gap added to y there must be counted here, or the
  // rows get less height than was checked. The brand is not counted because it shares the title's
  // line.
  const auto height_besides_rows = [&](int cell, const Detail& detail, DateForm dates) {
    const auto [title_size, subtitle_size, small_size] = sizes_for(cell);
    int used = gap + line_height(title_size);
    if (detail.subtitle) used += line_height(subtitle_size);
    if (detail.legend) used += line_height(subtitle_size);
    used += gap + line_height(cell) * (dates == DateForm::two_lines ? 2 : 1);
    if (detail.days_left && dates != DateForm::two_lines) used += line_height(small_size);
    used += gap / 2 + gap + detail.footer_lines * line_height(small_size) + gap;
    return used;
  };

  // A row holds its digits (three quarters of the size), the white lines between the cells and
  // a pixel to spare.
  const auto least_row_height = [r](int size) {
    // Size 13 at r 1 needs ceil(9.75) + 2 + 1 = 13 pixels.
    return static_cast<int>(std::ceil(0.75 * size)) + at_least(2, 2 * r) + 1;
  };
  // The upper bound is built from least, so it cannot fall below the lower one, which std::clamp
  // requires. With least 11 and r 1, a scale of 1 gives 24 cut to 20, and a scale of 0.5 gives 12.
  const int preferred = std::clamp(at_least(least, 24 * scale), least, at_least(least, 20 * r));
  // These starting values stand if neither search finds a fit: the picture is then drawn at the
  // least size with the barest detail, and its rows share whatever height remains.
  int cell = least;
  Detail detail = kDetails.back();
  Across across = lay_across(least);
  bool chosen = false;
  // Size is the outer loop, so larger cells win over extra lines: the footer, legend and subtitle
  // are given up before the text shrinks by one step.
  for (int size = preferred; size >= least && !chosen; --size) {
    const Across trial = lay_across(size);
    // At the least size a layout that is too wide is still accepted, since the height may yet work
    // out.
    if (!trial.fits && size > least) continue;
    for (const Detail& candidate : kDetails) {
      const int rows_height = rows * least_row_height(size);
      if (height_besides_rows(size, candidate, trial.dates) + rows_height <= height) {
        cell = size;
        detail = candidate;
        across = trial;
        chosen = true;
        break;
      }
    }
  }
  // A picture smaller than any window gives: smaller text rather than rows over each other.
  for (int size = least - 1; size >= at_least(6, 6 * r) && !chosen; --size) {
    const Across trial = lay_across(size);
    const Detail& barest = kDetails.back();
    if (height_besides_rows(size, barest, trial.dates) + rows * least_row_height(size) <= height) {
      // Detail needs no change here: it still holds the barest entry from its initial value.
      cell = size;
      across = trial;
      chosen = true;
    }
  }

  // Named copies: clang before 16 cannot capture a structured binding in a lambda.
  const auto sizes = sizes_for(cell);
  const int title_size = sizes[0];
  const int subtitle_size = sizes[1];
  const int small_size = sizes[2];
  const ChartFont title_font = fonts.font(title_size, true);
  const ChartFont subtitle_font = fonts.font(subtitle_size, false);
  const ChartFont small_font = fonts.font(small_size, false);
  // The tag column was measured at the least size, so the tags must not be drawn larger than that;
  // they shrink only with smaller cells.
  const ChartFont tag_font = fonts.font(std::min(least, cell), false);
  const ChartFont bold = fonts.font(cell, true);
  const ChartFont regular = fonts.font(cell, false);
  const ChartFont& value_font = across.bold_values ? bold : regular;
  const ChartFont& date_font = across.dates == DateForm::regular_line ? regular : bold;

  FittedProfitPicture out;
  Canvas canvas(width, height, CHART_BACKGROUND, 1.0);
  TextDrawer drawer(canvas, out.texts);
  const int text_width = width - 2 * margin;

  double y = gap;
  // Hands out the middle of the next line and moves y below it: from y 10, size 11 returns 17.5
  // and leaves y at 25.
  const auto next_line = [&y](int size) {
    const double middle = y + line_height(size) / 2.0;
    y += line_height(size);
    return middle;
  };
  const double title_middle = next_line(title_size);
  drawer.draw(TextRole::title, title_font, title_size, title, margin, title_middle, CHART_DARK_INK);
  const std::string brand(branding);
  const double brand_width = small_font.text_width(brand);
  // Drawn only if three gaps remain between it and the title; otherwise it is dropped and the
  // layout does not change.
  if (!brand.empty() &&
      margin + title_font.text_width(title) + 3 * gap + brand_width <= width - margin) {
    drawer.draw(TextRole::brand, small_font, small_size, brand, width - margin - brand_width,
                title_middle, CHART_MUTED_INK);
  }
  const auto draw_first_fitting = [&](TextRole role, const auto& forms) {
    // The line is taken before the forms are tried, so y advances as measured even when no form
    // fits and nothing is drawn.
    const double middle = next_line(subtitle_size);
    for (const std::string& form : forms) {
      if (subtitle_font.text_width(form) <= text_width) {
        drawer.draw(role, subtitle_font, subtitle_size, form, margin, middle, CHART_MUTED_INK);
        return;
      }
    }
  };
  if (detail.subtitle) draw_first_fitting(TextRole::subtitle, subtitles);
  if (detail.legend) draw_first_fitting(TextRole::legend, legends);
  y += gap;

  const double heading_top = y;
  const double column_width = double(across.grid_right - across.grid_left) / columns;
  const auto column_left = [&](int column) { return across.grid_left + column * column_width; };
  const double first_middle = next_line(cell);
  const bool two_lines = across.dates == DateForm::two_lines;
  // Must come after first_middle, since both advance y. Without a second line y stays put, as in
  // the height count.
  const double second_middle = two_lines          ? next_line(cell)
                               : detail.days_left ? next_line(small_size)
                                                  : first_middle;
  for (int column = 0; column < columns; ++column) {
    const ColumnDate& date = grid.dates[column];
    // Without a marked column the optional is empty and compares unequal to every index.
    const bool marked = plan.marks.date_line_column == column;
    const Rgb ink = marked ? CHART_HIGHLIGHT : CHART_DARK_INK;
    const double left = column_left(column);
    if (two_lines) {
      const auto [first, second] = _column_date_lines(date, seen.dte);
      drawer.centred(TextRole::date, bold, cell, first, left, column_width, first_middle, ink);
      drawer.centred(TextRole::date, bold, cell, second, left, column_width, second_middle, ink);
      continue;
    }
    drawer.centred(TextRole::date, date_font, cell, _column_date_label(date, seen.dte), left,
                   column_width, first_middle, ink);
    if (detail.days_left) {
      drawer.centred(TextRole::days_left, small_font, small_size, _dte_label(date, seen.dte), left,
                     column_width, second_middle, marked ? CHART_HIGHLIGHT : CHART_DAYS_INK);
    }
  }
  // "Stock price" over the prices, where it fits beside the headings.
  for (const std::string_view heading : {STOCK_PRICE_HEADING, std::string_view("Price")}) {
    const int heading_size = std::min(least, cell);
    const ChartFont heading_font = fonts.font(heading_size, true);
    // The space allowed is the width of the price column, so a heading cannot run into the first
    // date. If neither wording fits, there is none.
    if (heading_font.text_width(heading) <= across.grid_left - margin - gap) {
      drawer.draw(TextRole::heading, heading_font, heading_size, std::string(heading), margin,
                  (heading_top + y) / 2, CHART_DARK_INK);
      break;
    }
  }
  y += gap / 2;

  const int grid_top = static_cast<int>(std::round(y));
  // Measured up from the bottom edge: one gap under the grid, the reserved footer lines and one
  // gap below them.
  const int grid_bottom = height - 2 * gap - detail.footer_lines * line_height(small_size);
  const double pitch = double(grid_bottom - grid_top) / rows;

  ChartGrid chart_grid = _chart_grid(plan, scale);
  // The plan's grid comes with its own edges; these are replaced by the positions actually drawn,
  // so the returned grid matches the image.
  chart_grid.column_edges.clear();
  chart_grid.row_edges.clear();
  for (int column = 0; column <= columns; ++column) {
    chart_grid.column_edges.push_back(static_cast<int>(std::round(column_left(column))));
  }
  // Edges are rounded from the running total, so errors do not add up and neighbours share an
  // edge. 300 pixels over 21 rows puts edges at 14, 29 and 43, giving heights of 14, 15 and 14.
  for (int row = 0; row <= rows; ++row) {
    chart_grid.row_edges.push_back(static_cast<int>(std::round(grid_top + row * pitch)));
  }

  const std::vector<std::string> tags = row_tags(seen, grid.prices, across.short_tags);
  const double strength = _scale(grid);
  for (int row = 0; row < rows; ++row) {
    const int top = chart_grid.row_edges[row];
    const int bottom = chart_grid.row_edges[row + 1];
    const double middle = (top + bottom) / 2.0;
    const RowLabel label = _row_label(grid.prices[row], -1.0);
    const std::string price =
        across.whole_prices ? _whole_price_label(grid.prices[row]) : label.text;
    const Rgb price_ink = tags[row].empty() ? CHART_DARK_INK : CHART_HIGHLIGHT;
    // Right-aligned, so prices of different lengths end one gap before the grid.
    drawer.draw(TextRole::price, bold, cell, price, across.grid_left - gap - bold.text_width(price),
                middle, price_ink);
    for (int column = 0; column < columns; ++column) {
      const double profit = grid.profits[row][column];
      const int left = chart_grid.column_edges[column];
      const int right = chart_grid.column_edges[column + 1];
      // The cell is filled before its value is drawn, as the fill would otherwise cover the text.
      canvas.draw_cell(left, top, right, bottom, _cell_color(profit, strength));
      const std::string value = value_text(profit, across.compact_values, across.plain_profits);
      drawer.centred(TextRole::cell, value_font, cell, value, left, right - left, middle,
                     profit >= 0 ? CHART_PROFIT_INK : CHART_LOSS_INK);
    }
    if (!tags[row].empty()) {
      drawer.draw(TextRole::mark, tag_font, std::min(least, cell), tags[row],
                  across.grid_right + gap / 2.0, middle, CHART_HIGHLIGHT);
    }
  }
  if (plan.marks.date_line_column) {
    const int column = *plan.marks.date_line_column;
    // Drawn after the loop so that no cell's fill can cover part of the frame.
    canvas.draw_frame(chart_grid.column_edges[column], grid_top,
                      chart_grid.column_edges[column + 1], chart_grid.row_edges[rows],
                      width >= 900 ? 3 : 2, CHART_HIGHLIGHT);
  }

  y = chart_grid.row_edges[rows] + gap;
  const std::array<std::string, 2> long_footer = {std::string(ESTIMATES_FOOTER),
                                                  std::string(EDUCATIONAL_FOOTER)};
  const auto footer_fits = [&](const std::string& line) {
    return small_font.text_width(line) <= text_width;
  };
  std::vector<std::string> footer;
  // The long lines appear together or not at all. If either is too wide, the short one is tried,
  // and if that fails too the footer stays empty.
  if (detail.footer_lines == 2 && footer_fits(long_footer[0]) && footer_fits(long_footer[1])) {
    footer.assign(long_footer.begin(), long_footer.end());
  } else if (detail.footer_lines >= 1 && footer_fits(std::string(SHORT_FOOTER))) {
    footer.emplace_back(SHORT_FOOTER);
  }
  for (const std::string& line : footer) {
    drawer.draw(TextRole::footer, small_font, small_size, line, margin, next_line(small_size),
                CHART_MUTED_INK);
  }

  // Braced initialisers run from left to right, so the width and height are read before the canvas
  // is moved from.
  out.picture.image = {canvas.width(), canvas.height(), std::move(canvas).take_rgb()};
  out.picture.grid = std::move(chart_grid);
  return out;
}

FittedProfitPicture render_fitted_profit_picture(const leap::LeapSetup& setup,
                                                 const WhatIf& what_if, int width, int height,
                                                 double pixel_ratio, std::string_view branding,
                                                 std::optional<std::chrono::year_month_day> today) {
  // value_or evaluates its argument first, so _setup_today runs even when a date was given.
  return _render_fitted_profit_picture(setup, what_if, width, height, pixel_ratio, branding,
                                       today.value_or(_setup_today(setup)), _shared_fitted_fonts());
}

}  // namespace leap_chart
