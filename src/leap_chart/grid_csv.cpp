/*
 * Writes a chart grid as CSV text, with a heading line of dates followed by a line for each price
 * and its profits.
 */
#include <leap_chart/profit_picture.hpp>
#include <string_view>

#include "leap_common/numbers.hpp"

namespace leap_chart {
namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles inner quotes: 5"
// wide becomes "5"" wide".
void append_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Cents as "-1725.72"; a zero that rounded from below reads "0.00".
std::string money(double dollars) {
  // Adding 0.0 turns a negative zero into a positive one, which removes its sign before
  // formatting.
  return leap::format_fixed(dollars + 0.0, 2);
}

}  // namespace

std::string grid_csv(const ChartGrid& grid) {
  std::string out;
  append_field(out, "Stock price");
  for (const GridColumn& column : grid.columns) {
    out += ',';
    append_field(out, column.date);
  }
  out += '\n';
  for (std::size_t row = 0; row < grid.prices.size(); ++row) {
    append_field(out, money(grid.prices[row]));
    // profits must hold a row for each price, as it is indexed by the price's position.
    for (double profit : grid.profits[row]) {
      out += ',';
      append_field(out, money(profit));
    }
    out += '\n';
  }
  return out;
}

}  // namespace leap_chart
