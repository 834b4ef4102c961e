#include "leap_desktop/cell_pointing.hpp"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QToolButton>

#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {

const QString CHART_FIT_HINT = QStringLiteral(
    "Point at a cell to read it. Double-click or press + to see the chart at full size.");

QString cell_readout(const leap_chart::ChartGrid& grid, leap_chart::GridCell cell,
                     double total_cost) {
  const auto& column = grid.columns[static_cast<std::size_t>(cell.column)];
  const double price = grid.prices[static_cast<std::size_t>(cell.row)];
  const double profit =
      grid.profits[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
  QString text = money_text(price) + " on " + QString::fromStdString(column.date) + ", " +
                 QString::number(column.days_left) + (column.days_left == 1 ? " day" : " days") +
                 " left: " + (profit >= 0 ? "profit " : "loss ") + money_text(profit, true);
  if (total_cost > 0) {
    text += " (" + percent_text(profit / total_cost * 100.0, 1, true) + " of cost)";
  }
  return text;
}

void paint_cell_outline(QPainter& painter, const leap_chart::ChartGrid& grid,
                        leap_chart::GridCell cell, const QRectF& target, double picture_width) {
  static const QColor outline_colour(20, 20, 20);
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
  painter.drawRect(to_widget({outer.left, rect.top, outer.right, rect.bottom}));
  painter.drawRect(to_widget({rect.left, outer.top, rect.right, outer.bottom}));
  painter.setPen(QPen(Qt::white, 2));
  painter.drawRect(to_widget(rect).adjusted(2, 2, -2, -2));
  painter.restore();
}

ChartFoot make_chart_foot(const QString& readout_name, const QString& zoom_name) {
  auto* readout = new QLabel;
  readout->setObjectName(readout_name);
  readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readout->setMinimumWidth(0);
  readout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* zoom = new QToolButton;
  zoom->setObjectName(zoom_name);
  zoom->setText(QStringLiteral("Full size"));
  zoom->setToolTip(QStringLiteral("Show the chart at its own size (+, - and 0 also zoom)"));
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(readout, 1);
  layout->addWidget(zoom);
  return {readout, zoom, layout};
}

}  // namespace leap_desktop
