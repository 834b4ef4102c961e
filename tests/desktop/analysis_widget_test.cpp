// The Analysis tab's payoff chart and figures, and the call table's liquidity marks.
#include <QChartView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineSeries>
#include <QSlider>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <leap/analysis.hpp>
#include <leap_chart/leap_chart.hpp>

#include "desktop_test_main.hpp"
#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/payoff_chart.hpp"
#include "leap_desktop/results_notebook.hpp"

// Registers the optional types with Qt's meta-type system so that they can be columns of a test
// table. The macro has to stand at global scope, outside the namespaces below.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

namespace leap_desktop::testing {
namespace {

// At the money, one year, 20 % volatility, one contract at a $10.00 midpoint: the figures
// below were worked out by hand with the textbook Black-Scholes formula (r 4 %, 365 days).
leap::LeapSetup one_year_at_the_money() {
  // The braces zero every field not set here, among them the intrinsic value, which is 0 at the
  // money. The derived figures are typed in and must be kept in step by hand: 10.00 x 100 = 1,000
  // paid, 100 + 10 = 110 to break even, (10.20 - 9.80) / 10.00 = 4 % of spread.
  leap::LeapSetup s{};
  s.symbol = "TEST";
  s.current_price = 100.0;
  s.expiration = "2026-12-30";
  s.dte = 365;
  s.strike = 100.0;
  s.premium = 10.0;
  s.bid = 9.8;
  s.ask = 10.2;
  s.implied_vol = 20.0;
  s.contracts = 1;
  s.total_cost = 1000.0;
  s.breakeven = 110.0;
  s.time_value = 1000.0;
  s.cost_pct = 10.0;
  s.target_profits = {
      {10, 110.0, 0.0}, {20, 120.0, 1000.0}, {30, 130.0, 2000.0}, {50, 150.0, 4000.0}};
  s.open_interest = 2500;
  s.volume = 100;
  s.spread_pct = 4.0;
  return s;
}

// The profit the named series draws at `price`, which must be one of its points.
std::optional<double> profit_at(const PayoffChart& chart, const char* series, double price) {
  // A missing series and a price between two points both give no value, so callers have to check
  // the result before they read it.
  const QLineSeries* line = chart.series(QString::fromLatin1(series));
  if (line == nullptr) return std::nullopt;
  for (const QPointF& point : line->points()) {
    // The comparison is exact on purpose: the prices asked for are points of the curve, and
    // nothing is interpolated between them.
    if (point.x() == price) return point.y();
  }
  return std::nullopt;
}

QString label_text(const QWidget& parent, const char* name) {
  // A label that is not there yields a text no label shows, so the comparison fails with a
  // readable message instead of a null pointer being followed.
  const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table of rows with which the slot of the same name is run, once per row.
class AnalysisWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  // Expiry is intrinsic value less the cost; today's curve is the model value less the premium.
  void payoff_curves_match_hand_figures_data() {
    QTest::addColumn<QString>("series");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("profit");
    // 70.00 and 210.00 are rows of the profit chart's grid for a $100 stock.
    QTest::newRow("expiry, far below the strike") << "payoff_expiry" << 70.0 << -1000.0;
    // At the strike the call expires worthless, so the loss is the full 1,000 paid, the same as
    // far below it.
    QTest::newRow("expiry, at the strike") << "payoff_expiry" << 100.0 << -1000.0;
    QTest::newRow("expiry, at the breakeven") << "payoff_expiry" << 110.0 << 0.0;
    // (210 - 100) x 100 - 1,000 = 10,000.
    QTest::newRow("expiry, at 2.1 times the price") << "payoff_expiry" << 210.0 << 10000.0;
    QTest::newRow("today, far below the strike") << "payoff_today" << 70.0 << -960.50;
    // The model values the call at 9.9251 a share, a little under the 10.00 midpoint: 992.51 -
    // 1,000 = -7.49.
    QTest::newRow("today, at today's price") << "payoff_today" << 100.0 << -7.49;
    QTest::newRow("today, at the breakeven") << "payoff_today" << 110.0 << 696.87;
    // Above the 10,000 at expiry, because with a year left and no dividends the call is worth more
    // than its intrinsic value.
    QTest::newRow("today, at 2.1 times the price") << "payoff_today" << 210.0 << 10392.14;
    // The 1,000 buys 10 shares at 100, and 10 x (70 - 100) = -300.
    QTest::newRow("shares, at 0.7 times the price") << "payoff_shares" << 70.0 << -300.0;
    QTest::newRow("shares, at 2.1 times the price") << "payoff_shares" << 210.0 << 1100.0;
  }

  void payoff_curves_match_hand_figures() {
    QFETCH(QString, series);
    QFETCH(double, price);
    QFETCH(double, profit);
    AnalysisPanel panel;
    panel.set_setup(one_year_at_the_money());
    const auto drawn = profit_at(*panel.payoff_chart(), qPrintable(series), price);
    // Checked on its own so that a change of the price grid is not mistaken for a wrong profit,
    // and so that the next line has a value to read.
    QVERIFY2(drawn.has_value(), "the price is not a point of the curve");
    // One cent on the whole position, as the hand figures are rounded to cents.
    QVERIFY2(std::abs(*drawn - profit) < 0.01, qPrintable(QString::number(*drawn, 'f', 4)));
  }

  void payoff_chart_marks_and_what_if_curve() {
    AnalysisPanel panel;
    panel.set_setup(one_year_at_the_money());
    const PayoffChart& chart = *panel.payoff_chart();
    // The breakeven and the current price are drawn as series too; the x of their first point
    // tells where the mark stands.
    QCOMPARE(chart.series("payoff_breakeven")->at(0).x(), 110.0);
    QCOMPARE(chart.series("payoff_price")->at(0).x(), 100.0);
    QCOMPARE(chart.series("payoff_shares")->pen().style(), Qt::DashLine);
    // A new setup has no what-if date, and its curve then does not exist at all, rather than being
    // present but empty.
    QVERIFY(chart.series("payoff_what_if") == nullptr);

    // Day 182 of 365 leaves 183 days.
    panel.set_what_if_date(182);
    QVERIFY(chart.series("payoff_what_if") != nullptr);
    // The setup expires on 30 December 2026 with 365 days left, so it starts on 30 December 2025,
    // and 182 days later is 30 June 2026.
    QCOMPARE(chart.series("payoff_what_if")->name(), QStringLiteral("On Jun 30, 2026"));
    const auto what_if = profit_at(chart, "payoff_what_if", 100.0);
    // With 183 days left the model value at 100 is 663.75 for the contract, so half a year without
    // movement turns -7.49 into -336.25.
    QVERIFY(what_if && std::abs(*what_if - -336.25) < 0.01);
    // Today and expiry are curves of their own already.
    for (const int day : {0, 365}) {
      panel.set_what_if_date(day);
      QVERIFY(chart.series("payoff_what_if") == nullptr);
    }
    // The loop above left no what-if curve. One has to be put back first, or the check after
    // set_setup would pass without showing anything.
    panel.set_what_if_date(182);
    panel.set_setup(one_year_at_the_money());
    QVERIFY2(chart.series("payoff_what_if") == nullptr, "a new setup starts without a what-if");
  }

  // The chart tab's what-if date line reaches the payoff chart.
  void what_if_date_line_adds_its_curve() {
    // The notebook needs a function that compares calls; an empty comparison will do, as this test
    // does not look at one.
    ResultsNotebook notebook(
        "Built by test.example",
        [](const std::string&, const leap::CompareOptions&) { return leap::LeapComparison{}; });
    const leap::LeapSetup setup = one_year_at_the_money();
    notebook.analysis_panel()->set_setup(setup);
    // The panel and the chart tab get the same setup, so day 182 means the same date in both.
    notebook.show_chart(leap_chart::build_profit_chart(setup), setup);
    const PayoffChart& chart = *notebook.analysis_panel()->payoff_chart();
    QVERIFY(chart.series("payoff_what_if") == nullptr);

    notebook.findChild<QCheckBox*>(QStringLiteral("what_if_date_line_on"))->setChecked(true);
    // The slider counts days from today. It is reached by object name, as are the other controls,
    // so renaming one in the window breaks this test.
    notebook.findChild<QSlider*>(QStringLiteral("what_if_date_slider"))->setValue(182);
    QVERIFY(chart.series("payoff_what_if") != nullptr);
    QCOMPARE(chart.series("payoff_what_if")->name(), QStringLiteral("On Jun 30, 2026"));

    // Switching the line off has to take the curve away again, even though the slider still stands
    // at 182.
    notebook.findChild<QCheckBox*>(QStringLiteral("what_if_date_line_on"))->setChecked(false);
    QVERIFY(chart.series("payoff_what_if") == nullptr);
  }

  void pointing_reads_each_curve() {
    AnalysisPanel panel;
    panel.set_setup(one_year_at_the_money());
    panel.set_what_if_date(182);
    const PayoffChart& chart = *panel.payoff_chart();
    // All four figures are those of the curves at that price. The shares show $0.00 because they
    // were bought at 100.
    QCOMPARE(chart.readout_at(100.0),
             QStringLiteral("Stock at $100.00: at expiry -$1,000.00  \u2022  today -$7.49  \u2022  "
                            "on Jun 30, 2026 -$336.25  \u2022  same money in shares $0.00"));

    // Mapping a price to a pixel needs a window that is laid out and on screen, so the panel is
    // shown before a position is asked for.
    panel.resize(900, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QChartView* view = chart.view();
    // Turns the price 150 into a point of the view. Rounding to whole pixels may land slightly
    // beside it, which is why only the start of the price and the signs are checked below.
    const QPoint at = view->chart()->mapToPosition(QPointF(150.0, 0.0)).toPoint();
    QTest::mouseMove(view->viewport(), at);
    const QString read = label_text(chart, "payoff_readout");
    QVERIFY2(read.startsWith(QStringLiteral("Stock at $1")), qPrintable(read));
    // Near 150 the call gains about 4,000 and the shares about 500, so both must carry a plus
    // sign.
    QVERIFY2(read.contains(QStringLiteral("at expiry +$")), qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("same money in shares +$")), qPrintable(read));
  }

  // The price axis spans the curves, which span the profit chart's rows (its Part's table of
  // rows: $100 gives 216.67 down to 70.00, $150 gives 325.00 down to 105.00), further up only to
  // keep a far breakeven in view.
  void payoff_axis_spans_the_grid_prices_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("strike");
    QTest::addColumn<double>("breakeven");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The low end is 0.7 times the price. The breakeven of 110 is well inside the rows and does
    // not move the high end.
    QTest::newRow("$100 at the money") << 100.0 << 100.0 << 110.0 << 70.0 << 216.67;
    QTest::newRow("$150 at the money") << 150.0 << 150.0 << 170.0 << 105.0 << 325.0;
    // The rows would end at 216.67, which leaves little room after a breakeven of 200; the axis
    // goes on to 250, 1.25 times the breakeven.
    QTest::newRow("breakeven beyond the rows") << 100.0 << 190.0 << 200.0 << 70.0 << 250.0;
  }
  void payoff_axis_spans_the_grid_prices() {
    QFETCH(double, price);
    QFETCH(double, strike);
    QFETCH(double, breakeven);
    QFETCH(double, low);
    QFETCH(double, high);
    // Only three fields change; the costs stay those of the $100 call, since this test looks at
    // the prices and not at the profits.
    leap::LeapSetup setup = one_year_at_the_money();
    setup.current_price = price;
    setup.strike = strike;
    setup.breakeven = breakeven;
    AnalysisPanel panel;
    panel.set_setup(setup);
    const PayoffChart& chart = *panel.payoff_chart();
    const auto axes = chart.view()->chart()->axes(Qt::Horizontal);
    // A second horizontal axis would leave it open which range the reader sees, so exactly one is
    // required.
    QCOMPARE(axes.size(), 1);
    const auto* axis = qobject_cast<const QValueAxis*>(axes.first());
    QVERIFY(axis != nullptr);
    // The margin is far below a cent, so the ends must be whole cents: 216.67, not 216.666.
    QVERIFY2(std::abs(axis->min() - low) < 1e-9, qPrintable(QString::number(axis->min())));
    QVERIFY2(std::abs(axis->max() - high) < 1e-9, qPrintable(QString::number(axis->max())));
    for (const char* name : {"payoff_expiry", "payoff_today", "payoff_shares"}) {
      const auto points = chart.series(QString::fromLatin1(name))->points();
      // Each curve starts and ends on the very ends of the axis, compared without the margin used
      // above, so no part of the plot is left without a curve.
      QCOMPARE(points.first().x(), axis->min());
      QCOMPARE(points.last().x(), axis->max());
    }
  }

  // The readout changes under the pointer but keeps its height, so the plot keeps its size.
  void pointing_keeps_the_plot_size_data() {
    QTest::addColumn<int>("width");
    // The narrow case leaves the long readout much less room on a line, which is where a change of
    // height would push the plot.
    QTest::newRow("narrow") << 420;
    QTest::newRow("wide") << 900;
  }
  void pointing_keeps_the_plot_size() {
    QFETCH(int, width);
    // The chart is used without its panel here, so the analysis that the panel would hand over is
    // made in this test.
    PayoffChart chart;
    const leap::LeapSetup setup = one_year_at_the_money();
    const leap::AnalysisOptions options;
    chart.show_setup(setup, leap::analyze_setup(setup, options), options, 183);
    chart.resize(width, 420);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QChartView* view = chart.view();
    // Taken only after the window is exposed; before that the layout has not given the view its
    // final size.
    const QSize plot = view->size();
    const QString idle = label_text(chart, "payoff_readout");
    for (const double price : {75.0, 110.0, 150.0, 215.0}) {
      const QPoint at = view->chart()->mapToPosition(QPointF(price, 0.0)).toPoint();
      QTest::mouseMove(view->viewport(), at);
      // A new text may only ask for a new layout. Running the pending events lets that happen
      // before the size is compared.
      QCoreApplication::processEvents();
      // Without this check the size would hold trivially if the mouse moves never reached the
      // chart.
      QVERIFY(label_text(chart, "payoff_readout") != idle);
      QCOMPARE(view->size(), plot);
    }
    // The corner of the view lies outside the plotted prices. Leaving the curves must not change
    // the size either.
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    QCoreApplication::processEvents();
    QCOMPARE(view->size(), plot);
  }

  // A 2 % dividend yield lowers the delta from 61.8 to 56.8 shares and today's curve with it.
  void dividend_yield_recomputes_figures_and_curves() {
    AnalysisPanel panel;
    panel.set_setup(one_year_at_the_money());
    // The model's delta of about 0.618 times the 100 shares of the contract.
    QCOMPARE(label_text(panel, "analysis_delta"), QStringLiteral("61.8 shares"));
    auto* dividend = panel.findChild<QDoubleSpinBox*>(QStringLiteral("analysis_dividend_yield"));
    QVERIFY(dividend != nullptr);
    QCOMPARE(dividend->value(), 0.0);
    // The number and the percent sign are joined by a no-break space; an ordinary space in the
    // label would fail here.
    QVERIFY(label_text(panel, "analysis_assumptions").contains(QStringLiteral("0.00\u00a0%")));

    // Setting the value is all it takes: the label, the options and the curves checked next must
    // follow without another set_setup.
    dividend->setValue(2.0);
    QCOMPARE(label_text(panel, "analysis_delta"), QStringLiteral("56.8 shares"));
    QVERIFY(label_text(panel, "analysis_assumptions").contains(QStringLiteral("2.00\u00a0%")));
    // The box holds percent, the options a fraction: 2.0 becomes 0.02.
    QCOMPARE(panel.options().dividend_yield, 0.02);
    const auto today = profit_at(*panel.payoff_chart(), "payoff_today", 100.0);
    // The call is now worth 873.95 instead of 992.51 at a stock price of 100, hence -126.05
    // instead of -7.49.
    QVERIFY(today && std::abs(*today - -126.05) < 0.01);
    const auto far = profit_at(*panel.payoff_chart(), "payoff_today", 210.0);
    // Now below the 10,000 at expiry, where it was 10,392.14 without dividends: this deep in the
    // money, the dividends missed weigh more than the interest saved on the strike.
    QVERIFY(far && std::abs(*far - 9976.32) < 0.01);
    // Expiry pays the intrinsic value whatever the dividends.
    QCOMPARE(*profit_at(*panel.payoff_chart(), "payoff_expiry", 210.0), 10000.0);

    // The yield entered stays for the next calculation.
    panel.set_setup(one_year_at_the_money());
    QCOMPARE(label_text(panel, "analysis_delta"), QStringLiteral("56.8 shares"));
  }

  void figures_show_costs_and_shares() {
    AnalysisPanel panel;
    panel.set_setup(one_year_at_the_money());
    // Each figure follows from the one-year setup. At the ask 10.20 x 100 = 1,020 is paid and 100
    // + 10.20 = 110.20 breaks even; the spread of 0.40 costs 40 on 100 shares; the 1,000 paid buys
    // 10 shares, which gain 100 at the +10 % target and 500 at the +50 % one.
    const struct {
      const char* name;
      QString text;
    } figures[] = {
        {"analysis_cost_at_mid", "$1,000.00 at $10.00 per share"},
        {"analysis_cost_at_ask", "$1,020.00, +$20.00 over the midpoint"},
        {"analysis_breakeven_at_ask", "$110.20 per share"},
        {"analysis_spread", "4.0\u00a0% of the premium ($40.00 on the position)"},
        {"analysis_open_interest", "2,500 contracts open, 100 traded today"},
        {"analysis_stock_equivalent", "$6,179.11 for 61.8 shares"},
        {"analysis_same_money_shares", "10.0 shares for $1,000.00"},
        {"analysis_vs_shares_0", "call $0.00, shares +$100.00"},
        {"analysis_vs_shares_3", "call +$4,000.00, shares +$500.00"},
    };
    for (const auto& figure : figures) {
      QCOMPARE(label_text(panel, figure.name), figure.text);
    }
    // Only the wording is fixed here, not the amount.
    QVERIFY(label_text(panel, "analysis_rho").endsWith(QStringLiteral(" per point of the rate")));
    const QString report = panel.report_text();
    for (const char* group : {"Position", "Greeks", "Probabilities", "Costs", "Against shares"}) {
      // The line breaks on both sides make sure that the group's name stands as a heading on a
      // line of its own, not inside a sentence.
      QVERIFY2(report.contains("\n" + QString::fromLatin1(group) + "\n"), group);
    }
  }

  // A thin call: wide spread, few contracts open; no ask: no fill at the ask to show.
  void thin_call_is_marked_on_the_analysis_tab() {
    leap::LeapSetup thin = one_year_at_the_money();
    thin.open_interest = 12;
    // Without a volume the label drops its second half, "traded today", rather than showing a
    // zero.
    thin.volume.reset();
    thin.spread_pct = 25.0;
    AnalysisPanel panel;
    panel.set_setup(thin);
    // The labels are looked up once and read again after the second set_setup, so the panel has to
    // update them in place and not replace them.
    const auto* spread = panel.findChild<QLabel*>(QStringLiteral("analysis_spread"));
    const auto* open = panel.findChild<QLabel*>(QStringLiteral("analysis_open_interest"));
    QVERIFY(spread->toolTip().startsWith(QStringLiteral("The spread is 25.0%")));
    QVERIFY(open->toolTip().startsWith(QStringLiteral("Open interest is only 12")));
    QVERIFY(!spread->styleSheet().isEmpty() && !open->styleSheet().isEmpty());
    QCOMPARE(open->text(), QStringLiteral("12 contracts open"));

    panel.set_setup(one_year_at_the_money());
    // The marks must be taken off again, or a liquid call shown after a thin one would keep its
    // warning.
    QVERIFY(spread->styleSheet().isEmpty() && open->styleSheet().isEmpty());
  }

  // Every cell's tooltip gives the liquidity; a thin call marks its Strike cell, a wide spread
  // its Bid / Ask cell.
  void call_table_marks_thin_calls_data() {
    QTest::addColumn<std::optional<std::int64_t>>("open_interest");
    QTest::addColumn<std::optional<double>>("spread_pct");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("strike_marked");
    QTest::addColumn<bool>("spread_marked");
    // The limits themselves are not marked: 100 contracts and 10.0 % pass, 99 and 10.05 % do not.
    // The check uses the unrounded spread, which the tooltip shows as 10.1 %. An open interest of
    // 0 is thin, while one not given is not, as nothing is known of it.
    const struct {
      const char* name;
      std::optional<std::int64_t> open_interest;
      std::optional<double> spread_pct;
      const char* tip;
      bool strike_marked;
      bool spread_marked;
    } rows[] = {
        {"liquid", 5400, 2.5, "Open interest 5,400, 8 traded today; spread 2.5% of the premium.",
         false, false},
        {"thin on both", 40, 18.2, "Open interest 40, 8 traded today; spread 18.2% of the premium.",
         true, true},
        {"at the limits", 100, 10.0,
         "Open interest 100, 8 traded today; spread 10.0% of the premium.", false, false},
        {"just past them", 99, 10.05,
         "Open interest 99, 8 traded today; spread 10.1% of the premium.", true, true},
        {"none open", 0, 1.0, "Open interest 0, 8 traded today; spread 1.0% of the premium.", true,
         false},
        {"not given", std::nullopt, std::nullopt,
         "Open interest \u2014, 8 traded today; spread not quoted.", false, false},
    };
    for (const auto& row : rows) {
      // The tips are UTF-8 because of the dash that stands for a missing figure, so they are
      // converted as such.
      QTest::newRow(row.name) << row.open_interest << row.spread_pct << QString::fromUtf8(row.tip)
                              << row.strike_marked << row.spread_marked;
    }
  }

  void call_table_marks_thin_calls() {
    QFETCH(std::optional<std::int64_t>, open_interest);
    QFETCH(std::optional<double>, spread_pct);
    QFETCH(QString, tip);
    QFETCH(bool, strike_marked);
    QFETCH(bool, spread_marked);
    // Filled in by position: strike, premium, bid, ask, volatility, open interest, volume, spread.
    // The spread comes from the row and need not match the bid and ask.
    const leap::CallChoice call{100.0, 10.0, 9.8, 10.2, 20.0, open_interest, 8, spread_pct};
    CallTableModel model;
    model.set_calls({call});
    QCOMPARE(model.columnCount(), 4);
    const QModelIndex strike = model.index(0, 0);
    const QModelIndex bid_ask = model.index(0, 2);
    // The quote's texts stay as they are; only colour and tooltip tell.
    QCOMPARE(strike.data().toString(), QStringLiteral("$100"));
    QCOMPARE(bid_ask.data().toString(), QStringLiteral("$9.80 / $10.20"));
    for (int column = 0; column < model.columnCount(); ++column) {
      const QStringList lines = model.index(0, column).data(Qt::ToolTipRole).toString().split('\n');
      QCOMPARE(lines.first(), tip);
      // One line for the figures plus one for each reason, in every column: the call that is thin
      // on both counts has three lines wherever the pointer rests.
      QCOMPARE(lines.size(), 1 + int(strike_marked) + int(spread_marked));
    }
    const QString why = strike.data(Qt::ToolTipRole).toString();
    QCOMPARE(why.contains(QStringLiteral("Open interest is only")), strike_marked);
    QCOMPARE(why.contains(QStringLiteral("loses that much")), spread_marked);
    // An unmarked cell gives an invalid value for its background, so the view keeps its own colour
    // there.
    QCOMPARE(strike.data(Qt::BackgroundRole).isValid(), strike_marked);
    QCOMPARE(bid_ask.data(Qt::BackgroundRole).isValid(), spread_marked);
    // The remaining two columns stay uncoloured even when the call is thin; only their tooltips
    // tell.
    QVERIFY(!model.index(0, 1).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(0, 3).data(Qt::BackgroundRole).isValid());
  }

  // The line under the call table: the selected call's figures, marked as the table marks it.
  void call_liquidity_line_shows_the_selected_call() {
    CallLiquidityLine line;
    const QString dot = QStringLiteral(" \u00b7 ");
    line.show_call(leap::CallChoice{100.0, 10.0, 9.8, 10.2, 20.0, 3545, 141, 4.0});
    QCOMPARE(line.text(),
             "Open interest 3,545" + dot + "volume 141" + dot + "spread 4.0% of the premium");
    QVERIFY(!line.marked() && line.toolTip().isEmpty() && line.styleSheet().isEmpty());
    // Kept for the end of the test, where the emptied line must still ask for the same height.
    const int height = line.sizeHint().height();

    // Over the limits on both counts: 40 contracts open, and 11.00 - 9.00 is 20 % of the 10.00
    // premium. The missing volume shows as a dash and adds no reason of its own.
    line.show_call(leap::CallChoice{100.0, 10.0, 9.0, 11.0, 20.0, 40, std::nullopt, 20.0});
    QCOMPARE(line.text(), "\u26A0 Open interest 40" + dot + "volume \u2014" + dot +
                              "spread 20.0% of the premium");
    QVERIFY(line.marked() && !line.styleSheet().isEmpty());
    const QStringList why = line.toolTip().split('\n');
    QCOMPARE(why.size(), 2);
    // The order of the reasons is fixed, open interest before the spread.
    QVERIFY(why[0].startsWith(QStringLiteral("Open interest is only 40:")));
    QVERIFY(why[1].startsWith(QStringLiteral("The spread is 20.0% of the premium:")));

    line.show_call(
        leap::CallChoice{100.0, 10.0, 0.0, 10.0, 20.0, std::nullopt, std::nullopt, std::nullopt});
    QCOMPARE(line.text(),
             "Open interest \u2014" + dot + "volume \u2014" + dot + "spread not quoted");
    // Missing figures are no warning. The mark and the style left by the thin call before must be
    // gone.
    QVERIFY(!line.marked() && line.styleSheet().isEmpty());

    line.show_call(std::nullopt);
    QVERIFY(line.text().isEmpty() && line.toolTip().isEmpty());
    // An empty line that shrank would move whatever stands below it each time the selection is
    // cleared.
    QCOMPARE(line.sizeHint().height(), height);
  }
};

}  // namespace leap_desktop::testing

// Supplies the main function that runs the slots of the class. The moc file included after it is
// needed because a class with Q_OBJECT is declared in this source file and not in a header.
LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::AnalysisWidgetTest)
#include "analysis_widget_test.moc"
