/*
 * Turns one cell of the profit grid into what the user gets on pointing at it: a line of text and
 * an outline painted over the scaled chart. Both functions index the grid directly with the cell's
 * row and column, so the cell must lie inside the grid.
 */
#include "leap_desktop/cell_pointing.hpp"

#include <QColor>
#include <QPainter>
#include <QPen>

#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {

const QString CHART_FIT_HINT = QStringLiteral(
    "Point at a cell, or use the arrow keys, to read it. + and \u2212 zoom; double-click for full "
    "size.");

QString cell_readout(const leap_chart::ChartGrid& grid, leap_chart::GridCell cell,
                     double total_cost, ReadoutLength length) {
  const auto& column = grid.columns[static_cast<std::size_t>(cell.column)];
  const double price = grid.prices[static_cast<std::size_t>(cell.row)];
  const double profit =
      grid.profits[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
  QString text = money_text(price) + " on " + QString::fromStdString(column.date) + ", " +
                 QString::number(column.days_left) + (column.days_left == 1 ? " day" : " days") +
                 " left: " + (profit >= 0 ? "profit " : "loss ") + money_text(profit, true);
  // A brief readout ends here. Only the whole one adds the share of cost; any other length goes
  // straight on to the dividend yield.
  if (length == ReadoutLength::brief) return text;
  if (total_cost > 0 && length == ReadoutLength::whole) {
    // A profit of 250 on a cost of 1,000 gives 25. The test above keeps a zero cost out of the
    // division.
    const double share = profit / total_cost * 100.0;
    // A loss too small to show as a share reads 0.0 %, not -0.0 %.
    const QString share_text =
        share < 0 && share > -0.05 ? percent_text(0.0) : percent_text(share, 1, true);
    text += " (" + share_text + " of cost)";
  }
  if (grid.dividend_yield) text += "; dividend yield " + percent_text(*grid.dividend_yield, 2);
  return text;
}

void paint_cell_outline(QPainter& painter, const leap_chart::ChartGrid& grid,
                        leap_chart::GridCell cell, const QRectF& target, double picture_width) {
  static const QColor outline_colour(20, 20, 20);
  // One factor serves both axes, so the target must keep the picture's aspect. A picture 1,600
  // wide in a target 800 wide gives 0.5, and its pixel 400 lands 200 right of the target's left
  // edge.
  const double per_pixel = target.width() / picture_width;
  const auto to_widget = [&](const leap_chart::PixelRect& r) {
    return QRectF(target.left() + r.left * per_pixel, target.top() + r.top * per_pixel,
                  (r.right - r.left) * per_pixel, (r.bottom - r.top) * per_pixel);
  };
  const auto outer = grid.outer();
  const auto rect = grid.cell(cell.row, cell.column);
  painter.save();
  painter.setPen(QPen(outline_colour, 2));
  painter.setBrush(Qt::NoBrush);
  // The cell's whole row, then its whole column; the two bands cross at the cell.
  painter.drawRect(to_widget({outer.left, rect.top, outer.right, rect.bottom}));
  painter.drawRect(to_widget({rect.left, outer.top, rect.right, outer.bottom}));
  // Inside a cell too low for it, the white frame would cover the value.
  const QRectF cell_rect = to_widget(rect);
  if (cell_rect.height() >= 18) {
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(cell_rect.adjusted(2, 2, -2, -2));
  }
  painter.restore();
}

}  // namespace leap_desktop
