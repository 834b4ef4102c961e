// The tools around the results in the window: pointing at the chart, zooming, "what if", the
// saved and exported chart, copying the report, the road to a read cell without a mouse, and
// comparing LEAPs into the controls.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <leap_chart/leap_chart.hpp>
#include <leap_chart/profit_picture.hpp>
#include <mutex>

#include "desktop_test_main.hpp"
#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/chart_tab.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

// A call as listed with its open interest and volume, which the tables show.
leap::ChainRow traded(leap::ChainRow row, double open_interest, double volume) {
  row.open_interest = open_interest;
  row.volume = volume;
  return row;
}

const std::vector<leap::ChainRow> CHAIN = {traded(call_row(140, 21.0, 21.6, 0.45), 128'450, 2'310),
                                           traded(call_row(150, 16.2, 16.8, 0.44), 9'310, 412),
                                           traded(call_row(160, 12.1, 12.5, 0.43), 75, 0)};

// A pointer move without a button, delivered as the window system delivers it.
void move_pointer(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

// The market behind the window, with every chain request held at a gate until it opens:
// counts the chains in flight at once.
class GatedChains final : public leap::MarketDataClient {
 public:
  explicit GatedChains(std::shared_ptr<leap::MarketDataClient> inner) : inner_(std::move(inner)) {}

  std::unique_ptr<leap::TickerFeed> open_feed(std::string_view symbol) override {
    return std::make_unique<Feed>(inner_->open_feed(symbol), *this);
  }
  std::chrono::milliseconds call_time_limit() const override { return std::chrono::seconds(20); }

  void open_gate() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  int most_in_flight() const {
    std::lock_guard lock(mutex_);
    return most_;
  }
  int asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  class Feed final : public leap::TickerFeed {
   public:
    Feed(std::unique_ptr<leap::TickerFeed> inner, GatedChains& gate)
        : inner_(std::move(inner)), gate_(gate) {}
    std::optional<double> fetch_last_price() override { return inner_->fetch_last_price(); }
    std::vector<leap::DailyBar> fetch_daily_closes(std::string_view period) override {
      return inner_->fetch_daily_closes(period);
    }
    std::vector<std::string> fetch_expirations() override { return inner_->fetch_expirations(); }
    std::vector<leap::ChainRow> fetch_calls(std::string_view expiration) override {
      gate_.enter();
      auto rows = inner_->fetch_calls(expiration);
      gate_.leave();
      return rows;
    }

   private:
    std::unique_ptr<leap::TickerFeed> inner_;
    GatedChains& gate_;
  };

  void enter() {
    std::unique_lock lock(mutex_);
    ++asked_;
    most_ = std::max(most_, ++in_flight_);
    // Bounded, so that a test failing before it opens the gate does not leave a worker stuck.
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
  }
  void leave() {
    std::lock_guard lock(mutex_);
    --in_flight_;
  }

  std::shared_ptr<leap::MarketDataClient> inner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int in_flight_ = 0;
  int most_ = 0;
  int asked_ = 0;
};

std::vector<std::uint8_t> file_bytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

// NVDA at $150 with three LEAP expirations, the $150 call of the first calculated for 2
// contracts; the chart tab in front.
struct CalculatedWindow {
  CalculatedWindow() {
    window.market->set_symbol("NVDA", stock(150, {300, 400, 500}, CHAIN));
    window.core->replace([this](CoreCalls& calls) {
      calls.compare_leaps = [this](std::string_view symbol, const leap::CompareOptions& options) {
        ++comparisons;
        return leap::compare_leaps(symbol, options);
      };
    });
    window.load(QStringLiteral("NVDA"));
    ui.contracts_entry->setText(QStringLiteral("2"));
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    // A constructor cannot return from the test: record the failure, the test reports it.
    if (!window.wait_for_jobs()) {
      QTest::qFail("the calculation did not finish", __FILE__, __LINE__);
    }
  }

  template <typename T>
  T* child(const char* name) const {
    return window.app->findChild<T*>(QString::fromLatin1(name));
  }
  ChartTab* chart_tab() const { return window.app->findChild<ChartTab*>(); }
  QWidget* canvas() const { return child<QWidget>("profit_chart_canvas"); }
  const leap::LeapSetup& setup() const { return *chart_tab()->setup(); }
  QString readout() const { return child<StatusLine>("profit_chart_readout")->full_text(); }

  // The point of the chart's canvas over the middle of a cell.
  QPoint centre_of(leap_chart::GridCell cell) const {
    const auto& grid = *ui.chart_label->grid();
    const QRectF picture = ui.chart_label->picture_rect();
    const double per_chart_pixel = picture.width() / (1840.0 * grid.scale);
    const auto rect = grid.cell(cell.row, cell.column);
    return (picture.topLeft() + QPointF((rect.left + rect.right) / 2.0 * per_chart_pixel,
                                        (rect.top + rect.bottom) / 2.0 * per_chart_pixel))
        .toPoint();
  }

  std::atomic<int> comparisons{0};  // outlives the window, whose workers may still use it
  TestWindow window;
  const Controls& ui = *window.ui;
};

}  // namespace

class ResultsToolsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each cell the pointer is over is outlined and read out with the values of the grid the
  // chart was drawn from.
  void pointing_reads_the_cell_under_the_pointer() {
    CalculatedWindow w;
    QCOMPARE(w.ui.notebook->currentWidget(), w.ui.chart_tab);
    QTRY_VERIFY(w.ui.chart_label->showing_held_png());
    const auto expected_grid = leap_chart::profit_chart_grid(w.setup());
    QCOMPARE(w.ui.chart_label->grid()->profits, expected_grid.profits);

    const leap_chart::GridCell last{int(expected_grid.prices.size()) - 1,
                                    int(expected_grid.columns.size()) - 1};
    for (const leap_chart::GridCell cell : {leap_chart::GridCell{0, 0}, {7, 5}, last}) {
      move_pointer(w.canvas(), w.centre_of(cell));
      QCOMPARE(w.ui.chart_label->hovered_cell(), std::optional(cell));
      const QString text = w.readout();
      const auto& column = expected_grid.columns[std::size_t(cell.column)];
      QVERIFY2(text.contains(" on " + QString::fromStdString(column.date) + ", " +
                             QString::number(column.days_left) + " days left: "),
               qPrintable(text));
    }
    // Off the picture: no cell, and the hint again.
    move_pointer(w.canvas(), QPoint(1, 1));
    QVERIFY(!w.ui.chart_label->hovered_cell());
    QVERIFY(w.readout().startsWith(QStringLiteral("Point at a cell")));
  }

  // A double-click shows the chart at its own size, drawn anew; "0" fits it again, scaled
  // from the held PNG.
  void zoom_goes_to_full_size_and_back() {
    CalculatedWindow w;
    QTRY_VERIFY(w.ui.chart_label->showing_held_png());
    const QSize fitted = w.ui.chart_label->picture().size();

    const QPoint at = w.centre_of({3, 2});
    QWidget* viewport = w.child<QScrollArea>("profit_chart_scroll")->viewport();
    const QPoint in_viewport = w.canvas()->mapTo(viewport, at);
    QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.canvas(), Qt::LeftButton, {}, at);
    QCOMPARE(w.ui.chart_label->zoom(), std::optional(1.0));
    QTRY_VERIFY(!w.ui.chart_label->showing_held_png() && !w.ui.chart_label->picture().isNull());
    QCOMPARE(w.ui.chart_label->picture().width(), 1840);
    // The point double-clicked is still under the pointer: the same cell reads there.
    move_pointer(w.canvas(), w.canvas()->mapFrom(viewport, in_viewport));
    QCOMPARE(w.ui.chart_label->hovered_cell(), std::optional(leap_chart::GridCell{3, 2}));

    QTest::keyClick(w.ui.chart_label, Qt::Key_0);
    QVERIFY(!w.ui.chart_label->zoom());
    QTRY_VERIFY(w.ui.chart_label->showing_held_png());
    QCOMPARE(w.ui.chart_label->picture().size(), fitted);
  }

  // A what-if redraws the chart; saving and exporting take what is on show, the CSV naming
  // the setup and the what-if, and Reset brings back the calculated chart and its bytes.
  void what_if_is_what_is_saved_and_exported() {
    CalculatedWindow w;
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("chart.png"));
    const QString csv = folder.filePath(QStringLiteral("grid.csv"));
    w.child<QPushButton>("chart_what_if")->click();
    auto* volatility = w.child<QDoubleSpinBox>("what_if_volatility");
    QVERIFY(volatility->isVisible());
    QCOMPARE(w.setup().implied_vol, 44.0);
    volatility->setValue(54.0);
    QTRY_VERIFY(!w.ui.chart_label->showing_held_png() &&
                w.ui.chart_label->shown_generation() == w.ui.chart_label->generation());
    const leap_chart::WhatIf what_if{54.0, std::nullopt};

    w.window.dialogs->save_answer = png;
    QSignalSpy saved(w.chart_tab(), &ChartTab::chartSaved);
    QTest::mouseClick(w.ui.save_button, Qt::LeftButton);
    QVERIFY(saved.wait(20000));  // drawn at full size on a worker first
    const auto redrawn = leap_chart::render_profit_picture(w.setup(), what_if, 1.0, BRAND);
    QCOMPARE(file_bytes(png), leap_chart::encode_picture_png(redrawn.image));
    QVERIFY(file_bytes(png) != *w.window.app->chart_bytes());
    // A what-if picture is named after its setup; the calculated chart keeps its own name.
    QCOMPARE(w.window.dialogs->save_requests.back().suggested_name,
             "NVDA-150C-" + qdate_in(300) + "-x2-iv54.0-profit-chart.png");

    w.window.dialogs->save_answer = csv;
    QTest::mouseClick(w.child<QPushButton>("export_grid_button"), Qt::LeftButton);
    const std::string setup_row =
        "\"$NVDA 150 call, expiration " + date_in(300) + ", 2 contracts, IV 44.0 %";
    const std::string exported =
        setup_row + "; what if: IV 54.0 %\"\n" + leap_chart::grid_csv(redrawn.grid);
    QCOMPARE(file_bytes(csv), std::vector<std::uint8_t>(exported.begin(), exported.end()));
    QCOMPARE(w.window.dialogs->save_requests.back().suggested_name,
             "NVDA-150C-" + qdate_in(300) + "-x2-iv54.0-profit-grid.csv");

    QTest::mouseClick(w.child<QPushButton>("what_if_reset"), Qt::LeftButton);
    QTRY_VERIFY(w.ui.chart_label->showing_held_png());
    w.window.dialogs->save_answer = png;
    QTest::mouseClick(w.ui.save_button, Qt::LeftButton);
    QCOMPARE(file_bytes(png), *w.window.app->chart_bytes());
    QCOMPARE(w.window.dialogs->save_requests.back().suggested_name,
             QStringLiteral("NVDA-leap-profit-chart.png"));
    w.window.dialogs->save_answer = csv;
    QTest::mouseClick(w.child<QPushButton>("export_grid_button"), Qt::LeftButton);
    const std::string plain =
        setup_row + "\"\n" + leap_chart::grid_csv(leap_chart::profit_chart_grid(w.setup()));
    QCOMPARE(file_bytes(csv), std::vector<std::uint8_t>(plain.begin(), plain.end()));
    QCOMPARE(w.window.dialogs->save_requests.back().suggested_name,
             "NVDA-150C-" + qdate_in(300) + "-x2-profit-grid.csv");
  }

  // At the window sizes people use, the fitted chart's prices, dates and cell values are drawn
  // at 10 pixels or more (11 from 1280 x 820 up), as the picture's own record of its texts says;
  // a cell read out keeps its profit whole, and the what-if sliders keep a usable length.
  void fitted_chart_reads_at_every_window_size_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("least");
    QTest::newRow("980 x 680") << QSize(980, 680) << 10;
    QTest::newRow("1280 x 820") << QSize(1280, 820) << 11;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 11;
  }
  void fitted_chart_reads_at_every_window_size() {
    QFETCH(QSize, size);
    QFETCH(int, least);
    CalculatedWindow w;
    w.window.app->resize(size);
    QTRY_COMPARE(w.window.app->size(), size.expandedTo(w.window.app->minimumSize()));
    QTRY_VERIFY(w.ui.chart_label->showing_held_png() &&
                w.ui.chart_label->shown_generation() == w.ui.chart_label->generation());
    const double ratio = std::max(1.0, w.ui.chart_label->devicePixelRatioF());
    int smallest = 1000;
    int cells = 0;
    for (const auto& text : w.ui.chart_label->drawn_texts()) {
      using leap_chart::TextRole;
      if (text.role != TextRole::cell && text.role != TextRole::price &&
          text.role != TextRole::date) {
        continue;
      }
      smallest = std::min(smallest, text.size);
      cells += text.role == TextRole::cell;
    }
    QCOMPARE(cells, 23 * 11);
    QVERIFY2(smallest >= least * ratio, qPrintable(QString::number(smallest)));

    // The cell with the longest profit: the top right.
    const auto& grid = *w.ui.chart_label->grid();
    const leap_chart::GridCell corner{0, int(grid.columns.size()) - 1};
    move_pointer(w.canvas(), w.centre_of(corner));
    QCOMPARE(w.ui.chart_label->hovered_cell(), std::optional(corner));
    const QString shown = w.child<StatusLine>("profit_chart_readout")->text();
    const QString profit = money_text(grid.profits[0][corner.column], true);
    QVERIFY2(shown.contains("profit " + profit) && !shown.contains(QChar(0x2026)),
             qPrintable(shown));

    w.child<QPushButton>("chart_what_if")->click();
    for (const char* name : {"what_if_volatility_slider", "what_if_date_slider"}) {
      QTRY_VERIFY2(w.child<QWidget>(name)->width() >= 120, name);
    }
  }

  // A dividend yield entered on the Analysis tab prices the what-if chart, its readout and its
  // CSV, which all say so; the calculated chart says it assumes none.
  void dividend_yield_reaches_the_what_if_and_its_export() {
    CalculatedWindow w;
    const auto setup_line = [&] { return w.child<StatusLine>("chart_setup_line")->full_text(); };
    w.child<QDoubleSpinBox>("analysis_dividend_yield")->setValue(1.5);
    QVERIFY2(setup_line().endsWith(QStringLiteral("\u2022  assumes no dividend")),
             qPrintable(setup_line()));
    QVERIFY(w.chart_tab()->what_if().is_none());

    w.child<QPushButton>("chart_what_if")->click();
    QTRY_VERIFY(!w.ui.chart_label->showing_held_png() &&
                w.ui.chart_label->shown_generation() == w.ui.chart_label->generation());
    QVERIFY2(setup_line().endsWith(QStringLiteral("\u2022  dividend yield 1.50 %")),
             qPrintable(setup_line()));
    const auto& grid = *w.ui.chart_label->grid();
    QCOMPARE(grid.dividend_yield, std::optional(1.5));
    move_pointer(w.canvas(), w.centre_of({0, 0}));
    // The whole reading, as the chart's accessible description has it.
    const QString reading = w.ui.chart_label->readout_text();
    QVERIFY2(reading.endsWith(QStringLiteral("; dividend yield 1.50\u00a0%")), qPrintable(reading));
    QCOMPARE(w.ui.chart_label->accessibleDescription(), reading);

    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("grid.csv"));
    w.window.dialogs->save_answer = csv;
    QTest::mouseClick(w.child<QPushButton>("export_grid_button"), Qt::LeftButton);
    QCOMPARE(w.window.dialogs->save_requests.back().suggested_name,
             "NVDA-150C-" + qdate_in(300) + "-x2-div1.50-profit-grid.csv");
    QCOMPARE(w.child<QLabel>("chart_saved_note")->text(), QStringLiteral("Saved grid.csv"));
    const auto bytes = file_bytes(csv);
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
            .split('\n');
    QCOMPARE(lines[0], "\"$NVDA 150 call, expiration " + qdate_in(300) +
                           ", 2 contracts, IV 44.0 %; what if: dividend yield 1.50 %\"");
    // The $150.00 row today: Black-Scholes with S = K = 150, T = 300 / 365, sigma 44 %, r 4 %,
    // q 1.5 %, for 2 contracts less their cost.
    QCOMPARE(grid.implied_vol, 44.0);
    const QStringList row150 = [&] {
      for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("150.00,"))) return line.split(',');
      }
      return QStringList();
    }();
    QVERIFY(row150.size() > 1);
    const double years = 300 / 365.0;
    const double sd = 0.44 * std::sqrt(years);
    const double d1 = (0.04 - 0.015 + 0.44 * 0.44 / 2) * years / sd;
    const auto n = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double call =
        150 * std::exp(-0.015 * years) * n(d1) - 150 * std::exp(-0.04 * years) * n(d1 - sd);
    const double expected = call * 200 - w.setup().total_cost;
    QVERIFY2(std::abs(row150[1].toDouble() - expected) <= 0.011,
             qPrintable(row150[1] + " vs " + QString::number(expected, 'f', 4)));
  }

  // A new calculation while zoomed in, or with a what-if on show, brings the new chart fitted,
  // without the what-if.
  void new_calculation_shows_the_new_chart_fitted_data() {
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<bool>("what_if");
    QTest::newRow("zoomed") << true << false;
    QTest::newRow("what-if") << false << true;
    QTest::newRow("both") << true << true;
  }
  void new_calculation_shows_the_new_chart_fitted() {
    QFETCH(bool, zoomed);
    QFETCH(bool, what_if);
    CalculatedWindow w;
    if (what_if) {
      w.child<QPushButton>("chart_what_if")->click();
      w.child<QDoubleSpinBox>("what_if_volatility")->setValue(60.0);
    }
    if (zoomed) QTest::keyClick(w.ui.chart_label, Qt::Key_Plus);
    QTRY_VERIFY(!w.ui.chart_label->showing_held_png() && !w.ui.chart_label->picture().isNull());

    w.ui.contracts_entry->setText(QStringLiteral("5"));
    QTest::mouseClick(w.ui.calculate_button, Qt::LeftButton);
    QVERIFY(w.window.wait_for_jobs());
    QCOMPARE(w.setup().contracts, 5);
    QVERIFY(!w.ui.chart_label->zoom());
    QVERIFY(!w.ui.chart_label->what_if().implied_vol && !w.ui.chart_label->what_if().date_line);
    QCOMPARE(w.child<QDoubleSpinBox>("what_if_volatility")->value(), 44.0);
    QTRY_VERIFY(w.ui.chart_label->showing_held_png() &&
                w.ui.chart_label->shown_generation() == w.ui.chart_label->generation());
    QCOMPARE(w.ui.chart_label->png_for_saving(), *w.window.app->chart_bytes());
  }

  // The chart tab at the smallest and the default window size, "What if…" open: the chart keeps
  // the tab's width, the fitted picture shows whole, and no two controls overlap.
  void chart_tab_room_data() {
    QTest::addColumn<QSize>("window_size");
    QTest::newRow("smallest") << QSize(980, 680);
    QTest::newRow("default") << QSize(1280, 820);
  }
  void chart_tab_room() {
    QFETCH(QSize, window_size);
    CalculatedWindow w;
    w.window.app->resize(window_size);
    QTRY_COMPARE(w.window.app->size(), window_size);
    w.child<QPushButton>("chart_what_if")->click();
    QTRY_VERIFY(w.ui.chart_label->showing_held_png() &&
                w.ui.chart_label->shown_generation() == w.ui.chart_label->generation());

    QWidget* tab = w.ui.chart_tab;
    QVERIFY2(
        w.ui.chart_label->width() >= 0.85 * tab->width(),
        qPrintable(QStringLiteral("%1 of %2").arg(w.ui.chart_label->width()).arg(tab->width())));
    auto* viewport = w.child<QScrollArea>("profit_chart_scroll")->viewport();
    const QRect picture = w.ui.chart_label->picture_rect().toAlignedRect().translated(
        w.canvas()->mapTo(viewport, QPoint(0, 0)));
    QVERIFY(viewport->rect().contains(picture));

    // The visible controls of the tab, pairwise apart.
    QList<QWidget*> shown;
    for (const char* name :
         {"chart_status", "chart_what_if", "export_grid_button", "save_button", "chart_setup_line",
          "what_if_volatility_slider", "what_if_volatility", "what_if_date_line_on",
          "what_if_date_slider", "what_if_date_text", "what_if_reset", "profit_chart_scroll",
          "profit_chart_readout", "profit_chart_zoom_out", "profit_chart_zoom_level",
          "profit_chart_zoom_in", "profit_chart_zoom_fit"}) {
      auto* widget = w.child<QWidget>(name);
      QVERIFY2(widget != nullptr && widget->isVisible(), name);
      shown << widget;
    }
    for (int i = 0; i < shown.size(); ++i) {
      const QRect a(shown[i]->mapTo(tab, QPoint(0, 0)), shown[i]->size());
      QVERIFY2(tab->rect().contains(a), qPrintable(shown[i]->objectName()));
      for (int j = i + 1; j < shown.size(); ++j) {
        const QRect b(shown[j]->mapTo(tab, QPoint(0, 0)), shown[j]->size());
        QVERIFY2(!a.intersects(b),
                 qPrintable(shown[i]->objectName() + " and " + shown[j]->objectName()));
      }
    }
  }

  // From the start to a read cell of a LEAP's chart without the mouse: type the ticker, Return,
  // Tab to the calculate button, Return, Tab to the chart, arrows.
  void keyboard_road_to_a_read_cell() {
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {40, 300}, CHAIN));
    LeapDesktopApp& app = *window.app;
    app.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app));
    const auto focused = [&app] { return QApplication::focusWidget(); };
    QCOMPARE(focused(), static_cast<QWidget*>(window.ui->ticker_entry));

    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), QStringLiteral("nvda"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(app.shown_expiration(), std::optional(qdate_in(300)));  // the LEAP, not 40 days
    QVERIFY(window.ui->calculate_button->isEnabled());

    const auto tab_to = [&](QWidget* target) {
      for (int presses = 0; presses < 40 && focused() != target; ++presses) {
        QTest::keyClick(focused(), Qt::Key_Tab);
      }
      return focused() == target;
    };
    QVERIFY(tab_to(window.ui->calculate_button));
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.ui->notebook->currentWidget(), window.ui->chart_tab);
    QTRY_VERIFY(window.ui->chart_label->grid() != nullptr);

    QVERIFY(tab_to(window.ui->chart_label));
    QTest::keyClick(focused(), Qt::Key_Down);  // the cursor appears at today and the price
    QTest::keyClick(focused(), Qt::Key_End);   // the last date: expiry
    const auto cell = window.ui->chart_label->hovered_cell();
    QVERIFY(cell.has_value());
    const auto& grid = *window.ui->chart_label->grid();
    QCOMPARE(grid.prices[std::size_t(cell->row)], 150.0);
    QCOMPARE(cell->column, int(grid.columns.size()) - 1);
    const QString read =
        app.findChild<StatusLine*>(QStringLiteral("profit_chart_readout"))->full_text();
    QVERIFY2(read.startsWith("$150.00 on " + qdate_in(300) + ", 0 days left: "), qPrintable(read));
  }

  void copy_report_puts_the_summary_on_the_clipboard() {
    CalculatedWindow w;
    auto* copy = w.child<QPushButton>("copy_report_button");
    QVERIFY(copy->isEnabled());
    QGuiApplication::clipboard()->clear();
    auto* note = w.child<QLabel>("copy_report_note");
    w.ui.notebook->setCurrentWidget(w.ui.summary_tab);
    QVERIFY(!note->isVisible());
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), w.ui.summary_text->toPlainText());
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Copied"));
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 5000);
  }

  // The comparison is asked for only when its tab is shown, once per ticker load; a
  // double-click takes its call into the controls, loading its chain when another is shown.
  void compare_tab_fills_the_controls() {
    CalculatedWindow w;
    QCOMPARE(w.comparisons.load(), 0);
    auto* tab = w.window.app->findChild<CompareLeapsTab*>();
    w.ui.notebook->setCurrentWidget(tab->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);
    QCOMPARE(w.comparisons.load(), 1);
    QVERIFY(tab->comparison() && !tab->comparison()->rows.empty());
    w.ui.notebook->setCurrentIndex(0);
    w.ui.notebook->setCurrentWidget(tab->parentWidget());
    QCOMPARE(w.comparisons.load(), 1);

    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tab->table()->model());
    const auto double_click = [&](const std::string& expiration, double strike) {
      for (int row = 0; row < proxy->rowCount(); ++row) {
        const auto& call = tab->comparison()->rows[proxy->mapToSource(proxy->index(row, 0)).row()];
        if (call.expiration != expiration || call.strike != strike) continue;
        const QModelIndex index = proxy->index(row, PREMIUM_COLUMN);
        tab->table()->scrollTo(index);
        const QPoint at = tab->table()->visualRect(index).center();
        QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tab->table()->viewport(), Qt::LeftButton, {}, at);
        return true;
      }
      return false;
    };

    QVERIFY(double_click(date_in(400), 160));
    QVERIFY(w.window.wait_for_jobs());
    QCOMPARE(w.window.app->shown_expiration(), std::optional(qdate_in(400)));
    QVERIFY(w.window.app->selected_call());
    QCOMPARE(w.window.app->selected_call()->strike, 160.0);
    QVERIFY(w.ui.calculate_button->isEnabled());

    // The same expiration: no chain load, only another row.
    QVERIFY(double_click(date_in(400), 140));
    QCOMPARE(w.window.app->jobs_in_flight(), 0);
    QCOMPARE(w.window.app->selected_call()->strike, 140.0);

    // A new ticker load with the tab in front compares again.
    w.window.load(QStringLiteral("NVDA"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);
    QCOMPARE(w.comparisons.load(), 2);
  }

  // A new ticker empties the comparison, saying so, before it loads again on demand; a ticker
  // that fails to load leaves it empty with the reason.
  void a_new_ticker_clears_the_comparison() {
    CalculatedWindow w;
    auto* tab = w.window.app->findChild<CompareLeapsTab*>();
    auto* status = tab->findChild<QLabel*>(QStringLiteral("compare_status"));
    w.ui.notebook->setCurrentWidget(tab->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);
    QVERIFY(tab->table()->model()->rowCount() > 0);
    w.ui.notebook->setCurrentIndex(0);

    w.window.market->set_symbol("AAPL", stock(200, {300}, CHAIN));
    w.window.load(QStringLiteral("AAPL"));
    QCOMPARE(tab->table()->model()->rowCount(), 0);
    QCOMPARE(
        status->text(),
        QStringLiteral("Cleared for $AAPL: its LEAPs are compared when this tab is in front."));

    w.window.load(QStringLiteral("ZZZZ"));
    QCOMPARE(tab->table()->model()->rowCount(), 0);
    QCOMPARE(status->text(),
             QStringLiteral("Nothing to compare: $ZZZZ could not be loaded. ") +
                 QString::fromUtf8(leap::TICKER_NOT_FOUND.data(), leap::TICKER_NOT_FOUND.size()));
  }

  // The selected call's open interest, volume and spread show whole under the call table, at
  // the smallest size and the opening one; a thin call is marked. Spreads by hand: 0.60 / 21.30 and
  // 0.40 / 12.30 of the midpoint.
  void call_liquidity_line_fits_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(980, 680);
    QTest::newRow("opening size") << QSize(1280, 820);
  }
  void call_liquidity_line_fits() {
    QFETCH(QSize, size);
    CalculatedWindow w;
    w.window.app->resize(size);
    QTRY_COMPARE(w.window.app->size(), size);
    auto* line = w.child<CallLiquidityLine>("call_liquidity");
    auto* scroll = w.child<QScrollArea>("controls_scroll");
    QCOMPARE(line->text(), QStringLiteral("Open interest 9,310 \u00b7 volume 412 \u00b7 spread "
                                          "3.6% of the premium"));
    const struct {
      int row;
      const char* text;
      bool marked;
    } calls[] = {
        {0, "Open interest 128,450 \u00b7 volume 2,310 \u00b7 spread 2.8% of the premium", false},
        {2, "\u26A0 Open interest 75 \u00b7 volume 0 \u00b7 spread 3.3% of the premium", true},
    };
    for (const auto& call : calls) {
      w.ui.contract_table->selectionModel()->setCurrentIndex(
          w.ui.contract_table->model()->index(call.row, 0),
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      QCOMPARE(line->text(), QString::fromUtf8(call.text));
      QCOMPARE(line->marked(), call.marked);
      QCOMPARE(line->toolTip().startsWith(QStringLiteral("Open interest is only 75:")),
               call.marked);
      QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
               qPrintable(QString::number(line->contentsRect().width())));
      const QRect shown(line->mapTo(scroll->widget(), QPoint(0, 0)), line->size());
      QVERIFY(scroll->widget()->rect().contains(shown));
      QVERIFY(shown.right() < scroll->viewport()->width());
    }
    // The controls already scroll a little at the smallest size; at the opening size they fit.
    if (size == QSize(1280, 820)) QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
  }

  // At 1280 x 820 every column shows without scrolling sideways; narrower, the table scrolls
  // with expiration and strike fixed at the left.
  void compare_fits_a_window_1280_wide() {
    CalculatedWindow w;
    auto* tab = w.window.app->findChild<CompareLeapsTab*>();
    w.window.app->resize(1280, 820);
    w.ui.notebook->setCurrentWidget(tab->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);
    QTRY_COMPARE(tab->table()->horizontalScrollBar()->maximum(), 0);
    auto* fixed = tab->findChild<QTableView*>(QStringLiteral("compare_fixed_columns"));
    QVERIFY(!fixed->isVisible());
    w.window.app->resize(980, 680);
    QTRY_COMPARE(fixed->isVisible(), tab->table()->horizontalScrollBar()->maximum() > 0);
  }

  // A double-click that cannot be used says why on the tab's status line.
  void an_unusable_double_click_says_why() {
    CalculatedWindow w;
    auto* tab = w.window.app->findChild<CompareLeapsTab*>();
    auto* status = tab->findChild<QLabel*>(QStringLiteral("compare_status"));
    w.ui.notebook->setCurrentWidget(tab->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);

    // While another chain loads, the window cannot take a call.
    w.window.market->hold();
    emit tab->callChosen(QString::fromStdString(date_in(500)), 150.0);
    emit tab->callChosen(QString::fromStdString(date_in(400)), 150.0);
    QCOMPARE(status->text(), QStringLiteral("The window is still loading: double-click the row "
                                            "again when it is done."));
    w.window.market->release_all();
    QVERIFY(w.window.wait_for_jobs());

    // An expiration the window does not list.
    emit tab->callChosen(QStringLiteral("2099-01-16"), 150.0);
    QCOMPARE(status->text(), QStringLiteral("2099-01-16 is not among the expirations listed for "
                                            "$NVDA now: load the ticker again."));
  }

  // Six ticker loads in a row with the comparison in front: each stops the one before, and
  // the window never has more than four chains in flight.
  void six_loads_keep_four_chains_in_flight() {
    TestWindow window;
    const auto gated = std::make_shared<GatedChains>(window.market);
    leap::set_market_data_client(gated);
    // The window's own chain loads do not reach the market: every chain asked is compared.
    window.core->replace([](CoreCalls& calls) {
      calls.get_call_choices = [](std::string_view, std::string_view) {
        leap::CallChoice call;
        call.strike = 150;
        call.premium = 16.5;
        call.bid = 16.2;
        call.ask = 16.8;
        call.implied_vol = 44;
        return leap::CallChoicesAnswer{{call}, ""};
      };
    });
    const std::vector<QString> tickers = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF"};
    for (const auto& ticker : tickers) {
      window.market->set_symbol(ticker.toStdString(),
                                stock(150, {300, 330, 360, 390, 420, 450, 480, 510}, CHAIN));
    }
    auto* tab = window.app->findChild<CompareLeapsTab*>();
    window.ui->notebook->setCurrentWidget(tab->parentWidget());
    for (const auto& ticker : tickers) {
      window.load(ticker);
      QTest::qWait(50);
      QVERIFY(tab->chains_in_flight() <= CompareLeapsTab::MOST_CHAINS_IN_FLIGHT);
    }
    QTRY_COMPARE_WITH_TIMEOUT(gated->asked(), 4, 20000);
    gated->open_gate();
    QTRY_VERIFY_WITH_TIMEOUT(!tab->loading(), 20000);
    QCOMPARE(tab->comparison()->symbol, std::string("FFF"));
    QCOMPARE(tab->comparison()->rows.size(), std::size_t(8 * CHAIN.size()));
    QTRY_COMPARE_WITH_TIMEOUT(tab->chains_in_flight(), 0, 20000);
    QCOMPARE(gated->most_in_flight(), 4);
    // The four held for the first, then the last one's eight: the stopped ones asked nothing.
    QCOMPARE(gated->asked(), 4 + 8);
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::ResultsToolsTest)
#include "results_tools_test.moc"
