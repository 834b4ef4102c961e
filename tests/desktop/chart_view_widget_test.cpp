// The chart view: reading a cell by pointing at it or from the keyboard, zoom, what-if redraws,
// saving and the CSV.
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <leap_chart/leap_chart.hpp>
#include <tuple>

#include "desktop_test_main.hpp"
#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/grid_export.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"
#include "widget_fixture.hpp"

Q_DECLARE_METATYPE(std::optional<double>)

namespace leap_desktop::testing {
namespace {

const std::string BRANDING = "Built by test.example";

// Waits until the newest request's picture is on show.
bool settled(const ProfitChartView& view) {
  return QTest::qWaitFor(
      [&] { return view.shown_generation() == view.generation() && !view.picture().isNull(); },
      20000);
}

// Moves the pointer over picture pixel (x, y) of the picture on show.
void point_at(ProfitChartView& view, double x, double y) {
  auto* canvas = view.findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
  const QRectF rect = view.picture_rect();
  const double per_pixel = rect.width() / view.picture().width();
  const QPointF point = rect.topLeft() + QPointF(x, y) * per_pixel;
  QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &move);
}

QString readout(const ProfitChartView& view) {
  return view.findChild<StatusLine*>(QStringLiteral("profit_chart_readout"))->full_text();
}

QScrollArea* scroll_of(const ProfitChartView& view) {
  return view.findChild<QScrollArea*>(QStringLiteral("profit_chart_scroll"));
}

// Gives the chart the room `room` in its view: what the fit rules call the label.
void give_room(ProfitChartView& view, QSize room) {
  // Again once the view's foot has taken its height for the new width.
  for (int turn = 0; turn < 3 && scroll_of(view)->size() != room; ++turn) {
    view.resize(view.size() + room - scroll_of(view)->size());
  }
}

// The row whose price is the stock's own.
int row_of_price(const leap_chart::ChartGrid& grid, double price) {
  for (std::size_t row = 0; row < grid.prices.size(); ++row) {
    if (grid.prices[row] == price) return int(row);
  }
  return -1;
}

// Stands for the last row in a table of cell cursor moves.
constexpr int LOWEST = 1000;

// A grid of two prices by two dates, written out by hand.
leap_chart::ChartGrid hand_grid(double profit, int days_left) {
  leap_chart::ChartGrid grid;
  grid.columns = {{0, days_left, "2027-04-19"}, {10, days_left - 10, "2027-04-29"}};
  grid.prices = {2098.75, 150.0};
  grid.profits = {{profit, 0.0}, {0.0, 0.0}};
  return grid;
}

}  // namespace

class ChartViewWidgetTest : public QObject {
  Q_OBJECT

  leap::LeapSetup setup_;
  std::unique_ptr<ProfitChartView> view_;

 private slots:
  void initTestCase() { setup_ = demo_setup(); }

  void init() {
    view_ = std::make_unique<ProfitChartView>(BRANDING);
    view_->resize(1000, 820);
    view_->show();
    view_->set_setup(setup_);
    QVERIFY(settled(*view_));
  }

  void cleanup() { view_.reset(); }

  // On a screen with more pixels than points the picture is drawn for the screen's pixels (run
  // with QT_SCALE_FACTOR=2 as well).
  void picture_has_a_pixel_for_each_screen_pixel() {
    const double ratio = view_->devicePixelRatioF();
    QCOMPARE(view_->picture().devicePixelRatio(), ratio);
    QCOMPARE(view_->picture().width(), qRound(view_->picture_rect().width() * ratio));
    QCOMPARE(view_->picture().height(), qRound(view_->picture_rect().height() * ratio));
    QCOMPARE(view_->grid()->scale, view_->picture().width() / 1840.0);
  }

  // The fitted view of the calculated chart also takes its size in screen pixels: at two pixels
  // per point a 932 x 735 view shows the 1840 x 1446 chart pixel for pixel in 920 x 723 points.
  void fitted_chart_has_a_pixel_for_each_screen_pixel() {
    ProfitChartView fitted(BRANDING);
    fitted.resize(1000, 800);
    fitted.show();
    give_room(fitted, QSize(932, 735));
    fitted.set_chart(std::make_shared<const std::vector<std::uint8_t>>(
                         leap_chart::build_profit_chart(setup_, BRANDING)),
                     setup_);
    QVERIFY(settled(fitted));
    QVERIFY(fitted.showing_held_png());
    const double ratio = std::max(1.0, fitted.devicePixelRatioF());
    QCOMPARE(fitted.picture().deviceIndependentSize(), QSizeF(920, 723));
    QCOMPARE(fitted.picture().size(), QSize(qRound(920 * ratio), qRound(723 * ratio)));
  }

  void hover_reads_the_cell_under_the_pointer_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("top left") << 0 << 0;
    QTest::newRow("middle") << 7 << 4;
    QTest::newRow("bottom right") << -1 << -1;
  }

  void hover_reads_the_cell_under_the_pointer() {
    QFETCH(int, row);
    QFETCH(int, column);
    const auto& grid = *view_->grid();
    if (row < 0) row = int(grid.prices.size()) - 1;
    if (column < 0) column = int(grid.columns.size()) - 1;
    const auto cell = grid.cell(row, column);
    // A pixel inside the cell, off its white border.
    point_at(*view_, cell.left + 2.5, cell.bottom - 2.5);
    QCOMPARE(view_->hovered_cell(), std::optional<leap_chart::GridCell>({row, column}));

    const QString text = readout(*view_);
    const auto& date = grid.columns[column];
    const double profit = grid.profits[row][column];
    QVERIFY2(
        text.contains(dollars_text(grid.prices[row]) + " on " + QString::fromStdString(date.date)),
        qPrintable(text));
    QVERIFY2(text.contains(", " + QString::number(date.days_left) + " day"), qPrintable(text));
    QVERIFY2(text.contains(dollars_text(std::abs(profit))), qPrintable(text));
    const QString percent =
        QString::number(std::abs(profit) / setup_.total_cost * 100.0, 'f', 1) + "\u00a0%";
    QVERIFY2(text.contains(percent), qPrintable(text));
  }

  void pointer_off_the_grid_reads_nothing() {
    point_at(*view_, 3, 3);
    QVERIFY(!view_->hovered_cell());
    QVERIFY(!readout(*view_).contains(" on "));
  }

  void double_click_toggles_full_size_and_back() {
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
    const QPoint middle = view_->picture_rect().center().toPoint();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(view_->zoom(), std::optional<double>(1.0));
    QCOMPARE(canvas->size(), QSize(1840, 1446));
    QVERIFY(settled(*view_));
    QCOMPARE(view_->picture().width(), qRound(1840 * view_->devicePixelRatioF()));

    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QVERIFY(!view_->zoom());
    QVERIFY(settled(*view_));
    QVERIFY(view_->picture_rect().width() < 1840);
    QCOMPARE(view_->picture().width(),
             qRound(view_->picture_rect().width() * view_->devicePixelRatioF()));
  }

  void keys_step_the_zoom_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<std::optional<double>>("zoom");
    // Fitted, the chart shows at about 54 % here (50 % at two pixels per point), so + goes to 75.
    QTest::newRow("+") << "+" << std::optional<double>(0.75);
    QTest::newRow("++") << "++" << std::optional<double>(1.0);
    QTest::newRow("+++") << "+++" << std::optional<double>(1.5);
    QTest::newRow("+++++ stops at 200 %") << "+++++" << std::optional<double>(2.0);
    QTest::newRow("+++-") << "+++-" << std::optional<double>(1.0);
    QTest::newRow("+- fits, not 50 %") << "+-" << std::optional<double>();
    QTest::newRow("++0 fits") << "++0" << std::optional<double>();
    QTest::newRow("- at fit stays") << "-" << std::optional<double>();
  }

  void keys_step_the_zoom() {
    QFETCH(QString, keys);
    QFETCH(std::optional<double>, zoom);
    for (const QChar key : keys) QTest::keyClick(view_.get(), key.toLatin1());
    QCOMPARE(view_->zoom(), zoom);
  }

  // The buttons step as the keys do, and say the zoom.
  void buttons_step_the_zoom() {
    auto* level = view_->findChild<QLabel*>(QStringLiteral("profit_chart_zoom_level"));
    view_->findChild<QToolButton*>(QStringLiteral("profit_chart_zoom_in"))->click();
    view_->findChild<QToolButton*>(QStringLiteral("profit_chart_zoom_in"))->click();
    QCOMPARE(view_->zoom(), std::optional<double>(1.0));
    QCOMPARE(level->text(), QStringLiteral("100 %"));
    view_->findChild<QToolButton*>(QStringLiteral("profit_chart_zoom_out"))->click();
    QCOMPARE(level->text(), QStringLiteral("75 %"));
    view_->findChild<QToolButton*>(QStringLiteral("profit_chart_zoom_fit"))->click();
    QVERIFY(!view_->zoom());
  }

  // Ctrl+wheel zooms in steps and keeps the cell under the pointer where it was, at the same
  // place in the cell, though the fitted layout and the full chart place their cells apart.
  void ctrl_wheel_zooms_at_the_pointer() {
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
    auto* scroll = scroll_of(*view_);
    // The cell under a canvas point, and where in it (0 to 1 across and down).
    const auto place_at = [&](QPointF canvas_point) {
      const QRectF rect = view_->picture_rect();
      const leap_chart::ChartGrid& grid = *view_->grid();
      const QPointF p = (canvas_point - rect.topLeft()) * (1840 * grid.scale / rect.width());
      const auto cell = leap_chart::hit_test(grid, p.x(), p.y());
      const auto box = grid.cell(cell->row, cell->column);
      return std::tuple(*cell, (p.x() - box.left) / (box.right - box.left),
                        (p.y() - box.top) / (box.bottom - box.top));
    };
    const QRectF fitted = view_->picture_rect();
    // A point a quarter across and two thirds down the chart.
    const QPointF at = fitted.topLeft() + QPointF(fitted.width() * 0.25, fitted.height() * 2 / 3);
    const auto [cell, across, down] = place_at(at);
    const QPointF in_viewport = canvas->mapTo(scroll->viewport(), at);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    QCOMPARE(view_->zoom(), std::optional<double>(0.75));
    QVERIFY(settled(*view_));
    const auto [cell_after, across_after, down_after] =
        place_at(canvas->mapFrom(scroll->viewport(), in_viewport));
    QCOMPARE(cell_after, cell);
    // Within a pixel or two of the 75 % picture's cells, 64 by 36 points.
    QVERIFY(std::abs(across_after - across) < 0.05);
    QVERIFY(std::abs(down_after - down) < 0.08);

    QWheelEvent back(canvas->mapFrom(scroll->viewport(), in_viewport),
                     canvas->mapToGlobal(canvas->mapFrom(scroll->viewport(), in_viewport)),
                     QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &back);
    QVERIFY(!view_->zoom());
    // Without Ctrl the wheel is the scroll area's.
    QWheelEvent plain(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &plain);
    QVERIFY(!view_->zoom());
  }

  // The arrow keys move a cell cursor the readout reads: it starts on today's column at the
  // stock's price, Home and End go to the first and last date, Page Up and Down by five prices.
  void keys_move_the_cell_cursor_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("rows_from_price");  // LOWEST: the last row
    QTest::addColumn<int>("column");           // -1: the last
    QTest::newRow("first key") << QList<int>{Qt::Key_Down} << 0 << 0;
    QTest::newRow("down, right") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right} << 1 << 1;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 0 << -1;
    QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Home} << 0 << 0;
    QTest::newRow("page up") << QList<int>{Qt::Key_Up, Qt::Key_PageUp} << -5 << 0;
    QTest::newRow("up, page down")
        << QList<int>{Qt::Key_Right, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_PageDown} << 2
        << 0;
    QTest::newRow("page down stops at the lowest price")
        << QList<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown} << LOWEST << 0;
    QTest::newRow("left stops at the first date")
        << QList<int>{Qt::Key_Left, Qt::Key_Left} << 0 << 0;
  }
  void keys_move_the_cell_cursor() {
    QFETCH(QList<int>, keys);
    QFETCH(int, rows_from_price);
    QFETCH(int, column);
    const auto& grid = *view_->grid();
    const int price_row = row_of_price(grid, setup_.current_price);
    QVERIFY(price_row >= 5);
    if (column < 0) column = int(grid.columns.size()) - 1;
    for (const int key : keys) QTest::keyClick(view_.get(), Qt::Key(key));
    const int row =
        rows_from_price == LOWEST ? int(grid.prices.size()) - 1 : price_row + rows_from_price;
    const leap_chart::GridCell expected{row, column};
    QCOMPARE(view_->hovered_cell(), std::optional(expected));
    const QString text = readout(*view_);
    QVERIFY2(text.startsWith(dollars_text(grid.prices[std::size_t(expected.row)]) + " on " +
                             QString::fromStdString(grid.columns[std::size_t(column)].date)),
             qPrintable(text));
    // A screen reader reads the same: the chart's name, and the cell as its description.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(view_.get());
    QVERIFY(chart != nullptr);
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Profit / loss chart"));
    QCOMPARE(chart->text(QAccessible::Description), text);
    // The pointer leaving the chart leaves the keyboard's cell.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view_->findChild<QWidget*>(QStringLiteral("profit_chart_canvas")),
                                &leave);
    QCOMPARE(view_->hovered_cell(), std::optional(expected));
  }

  // What the readout says, pinned as literal texts.
  void readout_wording_data() {
    QTest::addColumn<double>("profit");
    QTest::addColumn<int>("days_left");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("text");
    QTest::newRow("profit") << 164567.15 << 186 << 16352.0
                            << QStringLiteral(
                                   "$2,098.75 on 2027-04-19, 186 days left: profit "
                                   "+$164,567.15 (+1,006.4\u00a0% of cost)");
    QTest::newRow("loss") << -2580.86 << 186 << 9960.0
                          << QStringLiteral(
                                 "$2,098.75 on 2027-04-19, 186 days left: loss "
                                 "-$2,580.86 (-25.9\u00a0% of cost)");
    QTest::newRow("one day") << 12.6 << 1 << 1000.0
                             << QStringLiteral(
                                    "$2,098.75 on 2027-04-19, 1 day left: profit "
                                    "+$12.60 (+1.3\u00a0% of cost)");
    QTest::newRow("zero cost") << 50.0 << 30 << 0.0
                               << QStringLiteral(
                                      "$2,098.75 on 2027-04-19, 30 days left: profit +$50.00");
    QTest::newRow("loss too small for a share")
        << -0.04 << 30 << 1000.0
        << QStringLiteral(
               "$2,098.75 on 2027-04-19, 30 days left: loss -$0.04 (0.0\u00a0% of cost)");
  }
  void readout_wording() {
    QFETCH(double, profit);
    QFETCH(int, days_left);
    QFETCH(double, cost);
    QFETCH(QString, text);
    QCOMPARE(cell_readout(hand_grid(profit, days_left), {0, 0}, cost), text);
  }

  // Zoomed in and scrolled away from the chart's edges, the price column and the date headings
  // stay at the edges of the view.
  void zoomed_axes_stay_in_view() {
    if (view_->devicePixelRatioF() != 1.0) QSKIP("compares pixels one to one");
    view_->set_zoom(2.0);
    QVERIFY(settled(*view_));
    auto* scroll = scroll_of(*view_);
    scroll->horizontalScrollBar()->setValue(1500);
    scroll->verticalScrollBar()->setValue(900);
    const QImage shown = scroll->viewport()->grab().toImage();
    const QImage& picture = view_->picture();
    const auto& grid = *view_->grid();
    // The price column: picture pixels from its left edge, at the rows in view.
    for (const QPoint p : {QPoint(30, 300), QPoint(100, 420), QPoint(grid.outer().left - 4, 500)}) {
      QCOMPARE(shown.pixel(p), picture.pixel(p.x(), p.y() + 900));
    }
    // The date headings: picture pixels from their band above the grid, at the columns in view.
    const int band_top = grid.outer().top - 94;  // 47 chart pixels at 200 %
    for (const QPoint p : {QPoint(600, 30), QPoint(700, 90)}) {
      QCOMPARE(shown.pixel(p), picture.pixel(p.x() + 1500, p.y() + band_top));
    }
    // Pointing at the fixed column reads no cell beneath it.
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
    const QPoint on_column = canvas->mapFrom(scroll->viewport(), QPoint(40, 400));
    QMouseEvent move(QEvent::MouseMove, on_column, canvas->mapToGlobal(on_column), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QVERIFY(!view_->hovered_cell());
  }

  // Dragging in full size moves the view; it does not select or zoom.
  void dragging_pans_at_full_size() {
    view_->set_zoom(1.0);
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
    auto* scroll = view_->findChild<QScrollArea*>(QStringLiteral("profit_chart_scroll"));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 330), canvas->mapToGlobal(QPointF(300, 330)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 330));
    QCOMPARE(scroll->horizontalScrollBar()->value(), 100);
    QCOMPARE(scroll->verticalScrollBar()->value(), 70);
  }

  void a_burst_of_what_ifs_draws_once_for_the_newest() {
    const int renders = view_->renders_started();
    QSignalSpy shown(view_.get(), &ProfitChartView::pictureShown);
    for (const double iv : {30.0, 35.0, 40.0, 62.5, 70.0}) {
      view_->set_what_if({.implied_vol = iv, .date_line = 100});
    }
    QVERIFY(settled(*view_));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(view_->renders_started() - renders, 1);
    QCOMPARE(view_->grid()->implied_vol, 70.0);
    QVERIFY(view_->grid()->date_line_column.has_value());
  }

  // A change while a picture is being drawn: that picture is dropped, the newest drawn and shown.
  void a_change_during_a_draw_shows_only_the_newest() {
    const int renders = view_->renders_started();
    QSignalSpy shown(view_.get(), &ProfitChartView::pictureShown);
    view_->set_what_if({.implied_vol = 20.0});
    // Starts the draw; its completion can only arrive through the event loop, later.
    QCoreApplication::sendPostedEvents(view_.get(), QEvent::MetaCall);
    QCOMPARE(view_->renders_started() - renders, 1);
    view_->set_what_if({.implied_vol = 80.0});
    QVERIFY(settled(*view_));
    QCOMPARE(view_->renders_started() - renders, 2);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(view_->grid()->implied_vol, 80.0);
  }

  void saving_gives_what_is_on_show_at_full_size() {
    QCOMPARE(view_->png_for_saving(), leap_chart::build_profit_chart(setup_, BRANDING));
    const leap_chart::WhatIf what_if{.implied_vol = 60.0, .date_line = 200};
    view_->set_what_if(what_if);
    const auto expected = leap_chart::encode_picture_png(
        leap_chart::render_profit_picture(setup_, what_if, 1.0, BRANDING).image);
    QCOMPARE(view_->png_for_saving(), expected);
  }

  void export_writes_the_grid_on_show_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("outcome");
    QTest::newRow("written") << true << true << int(ExportOutcome::written);
    QTest::newRow("cancelled") << false << true << int(ExportOutcome::cancelled);
    QTest::newRow("unwritable folder") << true << false << int(ExportOutcome::failed);
  }

  void export_writes_the_grid_on_show() {
    QFETCH(bool, chosen);
    QFETCH(bool, writable);
    QFETCH(int, outcome);
    view_->set_what_if({.implied_vol = 55.0});
    QVERIFY(settled(*view_));
    QTemporaryDir folder;
    const QString path =
        folder.path() + (writable ? QStringLiteral("/grid.csv") : QStringLiteral("/none/grid.csv"));
    RecordingDialogs dialogs;
    if (chosen) dialogs.save_answer = path;

    QCOMPARE(int(export_grid_csv(view_.get(), dialogs, *view_->grid(),
                                 QStringLiteral("NVDA-150C-grid.csv"),
                                 QStringLiteral("$NVDA 150 call, \"as asked\""))),
             outcome);
    QCOMPARE(dialogs.save_requests.size(), std::size_t(1));
    QCOMPARE(dialogs.save_requests[0].suggested_name, QStringLiteral("NVDA-150C-grid.csv"));
    QCOMPARE(dialogs.errors.size(), std::size_t(outcome == int(ExportOutcome::failed)));
    QFile file(path);
    QCOMPARE(file.exists(), outcome == int(ExportOutcome::written));
    if (!file.exists()) return;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    // The setup first, as one quoted field.
    QCOMPARE(lines.takeFirst(), QByteArray("\"$NVDA 150 call, \"\"as asked\"\"\""));
    const auto& grid = *view_->grid();
    // A header of dates, then one line per price with the profits in dollars.
    QCOMPARE(lines.size(), qsizetype(grid.prices.size() + 2));
    QCOMPARE(lines[0].split(',').size(), qsizetype(grid.columns.size() + 1));
    QCOMPARE(lines[0].split(',')[1], QByteArray::fromStdString(grid.columns[0].date));
    const QList<QByteArray> second_row = lines[2].split(',');
    // Two decimals of dollars.
    QVERIFY(std::abs(second_row[0].toDouble() - grid.prices[1]) <= 0.005);
    for (std::size_t column = 0; column < grid.columns.size(); ++column) {
      QVERIFY(std::abs(second_row[qsizetype(column) + 1].toDouble() - grid.profits[1][column]) <=
              0.005);
    }
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::ChartViewWidgetTest)
#include "chart_view_widget_test.moc"
