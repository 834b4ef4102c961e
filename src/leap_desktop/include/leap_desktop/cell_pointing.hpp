#ifndef LEAP_DESKTOP_CELL_POINTING_HPP
#define LEAP_DESKTOP_CELL_POINTING_HPP

#include <QRectF>
#include <QString>
#include <leap_chart/profit_picture.hpp>

class QPainter;

namespace leap_desktop {

// What the chart says about one cell: "$247.78 on 2027-07-04, 230 days left: profit
// +$16,162.03 (+291.6 % of cost)". The share of the cost is left out when the cost is 0; a loss
// too small to show as a share reads "0.0 %". A grid priced with a dividend yield ends
// "; dividend yield 1.50 %". Shorter, for a line too narrow for the whole: without the share,
// then without the dividend yield too.
enum class ReadoutLength { whole, without_share, brief };
QString cell_readout(const leap_chart::ChartGrid& grid, leap_chart::GridCell cell,
                     double total_cost, ReadoutLength length = ReadoutLength::whole);

// Outlines the row and the column of `cell`, and the cell itself, on a picture of the grid's
// chart drawn into `target` (widget coordinates); `picture_width` is that picture's width in
// the grid's pixels.
void paint_cell_outline(QPainter& painter, const leap_chart::ChartGrid& grid,
                        leap_chart::GridCell cell, const QRectF& target, double picture_width);

// What the readout says while the fitted chart is pointed at nowhere.
extern const QString CHART_FIT_HINT;

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CELL_POINTING_HPP
