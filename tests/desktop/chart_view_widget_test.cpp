// The chart view: reading a cell by pointing at it, zoom, what-if redraws, saving and the CSV.
#include "leap_desktop/chart_view_widget.hpp"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <leap_chart/leap_chart.hpp>

#include "leap_desktop/grid_export.hpp"
#include "leap_desktop/profit_chart_view.hpp"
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
  auto* canvas = view.findChild<QWidget*>(QStringLiteral("profitChartCanvas"));
  const QRectF rect = view.picture_rect();
  const double per_pixel = rect.width() / view.picture().width();
  const QPointF point = rect.topLeft() + QPointF(x, y) * per_pixel;
  QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &move);
}

QString readout(const ProfitChartView& view) {
  return view.findChild<QLabel*>(QStringLiteral("profitChartReadout"))->text();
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
    ChartView fitted;
    fitted.resize(932, 735);
    fitted.show();
    fitted.set_chart(leap_chart::build_profit_chart(setup_, BRANDING));
    QVERIFY(fitted.shown().has_value());
    const double ratio = std::max(1.0, fitted.devicePixelRatioF());
    QCOMPARE(fitted.shown()->deviceIndependentSize(), QSizeF(920, 723));
    QCOMPARE(fitted.shown()->size(), QSize(qRound(920 * ratio), qRound(723 * ratio)));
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
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profitChartCanvas"));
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
    QTest::newRow("+") << "+" << std::optional<double>(1.0);
    QTest::newRow("++") << "++" << std::optional<double>(1.5);
    QTest::newRow("++++ stops at 200 %") << "++++" << std::optional<double>(2.0);
    QTest::newRow("+++-") << "+++-" << std::optional<double>(1.5);
    QTest::newRow("+- fits") << "+-" << std::optional<double>();
    QTest::newRow("++0 fits") << "++0" << std::optional<double>();
    QTest::newRow("- at fit stays") << "-" << std::optional<double>();
  }

  void keys_step_the_zoom() {
    QFETCH(QString, keys);
    QFETCH(std::optional<double>, zoom);
    for (const QChar key : keys) QTest::keyClick(view_.get(), key.toLatin1());
    QCOMPARE(view_->zoom(), zoom);
  }

  // Dragging in full size moves the view; it does not select or zoom.
  void dragging_pans_at_full_size() {
    view_->set_zoom(1.0);
    auto* canvas = view_->findChild<QWidget*>(QStringLiteral("profitChartCanvas"));
    auto* scroll = view_->findChild<QScrollArea*>(QStringLiteral("profitChartScroll"));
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
    ScriptedDialogs dialogs;
    if (chosen) dialogs.save_answer = path;

    QCOMPARE(int(export_grid_csv(view_.get(), dialogs, *view_->grid(), QStringLiteral("NVDA"))),
             outcome);
    QCOMPARE(dialogs.save_requests.size(), std::size_t(1));
    QCOMPARE(dialogs.save_requests[0].suggested_name, QStringLiteral("NVDA-profit-grid.csv"));
    QCOMPARE(dialogs.errors.size(), std::size_t(outcome == int(ExportOutcome::failed)));
    QFile file(path);
    QCOMPARE(file.exists(), outcome == int(ExportOutcome::written));
    if (!file.exists()) return;
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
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

std::vector<std::unique_ptr<QObject>> make_chart_view_suites() {
  std::vector<std::unique_ptr<QObject>> suites;
  suites.push_back(std::make_unique<ChartViewWidgetTest>());
  return suites;
}

}  // namespace leap_desktop::testing

#include "chart_view_widget_test.moc"
