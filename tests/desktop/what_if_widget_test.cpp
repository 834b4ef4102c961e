// The what-if controls and the analysis panel.
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <leap/analysis.hpp>

#include "desktop_test_main.hpp"
#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/grid_export.hpp"
#include "leap_desktop/what_if_controls.hpp"
#include "widget_fixture.hpp"

// Registering the optionals lets them be columns of test data, fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace leap_desktop::testing {
namespace {

// Finds a control by type and object name together. The result is null when either does not match,
// so a renamed control makes the tests that use it directly crash instead of fail.
template <typename T>
T* child(QWidget& parent, const char* name) {
  return parent.findChild<T*>(QString::fromLatin1(name));
}

// The demo's position as of 2025-12-30: NVDA at $140.25, two $150 calls 430 days out at the
// $27.71 midpoint (bid 27.50, ask 27.92), IV 48 %, targets at +10/20/30/50 % of the price.
leap::LeapSetup fixed_setup() {
  leap::LeapSetup s{};
  s.symbol = "NVDA";
  s.current_price = 140.25;
  s.expiration = "2027-03-05";
  s.dte = 430;
  s.strike = 150.0;
  // The figures depend on each other and must be changed together. The premium is (27.50 + 27.92)
  // / 2 = 27.71, two contracts of 100 shares cost 27.71 * 200 = 5542, and breakeven is 150 + 27.71
  // = 177.71. The strike is above the price, so the whole cost is time value, and 5542 / (140.25 *
  // 200) gives 19.8 %.
  s.premium = 27.71;
  s.bid = 27.50;
  s.ask = 27.92;
  s.implied_vol = 48.0;
  s.contracts = 2;
  s.total_cost = 5542.0;
  s.breakeven = 177.71;
  s.time_value = 5542.0;
  s.cost_pct = 19.8;
  // Each entry holds the rise in percent, the stock price and the profit. For 10 % the price is
  // 140.25 * 1.1, rounded to 154.28, and the profit (154.28 - 150) * 200 - 5542 = -4686. The
  // profit uses the rounded price.
  s.target_profits = {
      {10, 154.28, -4686.0}, {20, 168.30, -1882.0}, {30, 182.33, 924.0}, {50, 210.38, 6534.0}};
  s.as_of = "2025-12-30";
  return s;
}

}  // namespace

class WhatIfWidgetTest : public QObject {
  Q_OBJECT

  leap::LeapSetup setup_;

 private slots:
  void initTestCase() { setup_ = fixed_setup(); }

  // The volatility moves in half points from the chain's 48 %, never below 0 or 50 points away.
  void volatility_slider_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<std::optional<double>>("implied_vol");
    QTest::newRow("up 2 points") << 4 << std::optional<double>(50.0);
    // 21 steps of half a point are 10.5 points, and 48 - 10.5 = 37.5.
    QTest::newRow("down 10.5 points") << -21 << std::optional<double>(37.5);
    // 50 points below 48 would be -2, so the lower end is cut off at 0. The upper end is 48 + 50 =
    // 98.
    QTest::newRow("lowest is 0") << -500 << std::optional<double>(0.0);
    QTest::newRow("highest is +50") << 500 << std::optional<double>(98.0);
  }

  void volatility_slider() {
    QFETCH(int, steps);
    QFETCH(std::optional<double>, implied_vol);
    WhatIfControls controls;
    controls.set_setup(setup_);
    // The spy is attached after set_setup, so only signals from the change under test are counted.
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    child<QSlider>(controls, "what_if_volatility_slider")->setValue(steps);
    // The number box follows the slider, yet the move is reported once and not a second time by
    // the box.
    QCOMPARE(changed.count(), 1);
    const auto what_if = changed.last().at(0).value<leap_chart::WhatIf>();
    QCOMPARE(what_if.implied_vol, implied_vol);
    QVERIFY(!what_if.date_line);
    QCOMPARE(child<QDoubleSpinBox>(controls, "what_if_volatility")->value(), *implied_vol);
  }

  void typing_the_chain_value_is_no_what_if() {
    WhatIfControls controls;
    controls.set_setup(setup_);
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    auto* box = child<QDoubleSpinBox>(controls, "what_if_volatility");
    // 61.3 lies between two half-point steps of the slider, so the box takes finer values than the
    // slider does.
    box->setValue(61.3);
    box->setValue(setup_.implied_vol);
    QCOMPARE(changed.count(), 2);
    // Back at the chain's 48 the volatility is left unset and not reported as a what-if of 48.
    QVERIFY(!changed.last().at(0).value<leap_chart::WhatIf>().implied_vol);
  }

  void date_slider_sets_the_line_and_reset_clears_all() {
    WhatIfControls controls;
    const QDate today(2026, 3, 1);
    // The day is passed in, so the expected date does not depend on when the test runs.
    controls.set_setup(setup_, today);
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    child<QSlider>(controls, "what_if_date_slider")->setValue(100);
    // Moving the slider is enough to switch the line on.
    QVERIFY(child<QCheckBox>(controls, "what_if_date_line_on")->isChecked());
    QCOMPARE(changed.last().at(0).value<leap_chart::WhatIf>().date_line, std::optional<int>(100));
    const auto* date_text = child<QLabel>(controls, "what_if_date_text");
    // 100 days after 2026-03-01 is 2026-06-09. The days left are the setup's 430 less 100, and 430
    // is also the slider's end.
    QCOMPARE(date_text->text(), QStringLiteral("2026-06-09"));
    QCOMPARE(date_text->toolTip(), QStringLiteral("Day 100, 330 days to expiry"));
    QCOMPARE(child<QSlider>(controls, "what_if_date_slider")->maximum(), 430);

    child<QSlider>(controls, "what_if_volatility_slider")->setValue(10);
    QTest::mouseClick(child<QPushButton>(controls, "what_if_reset"), Qt::LeftButton);
    const auto last = changed.last().at(0).value<leap_chart::WhatIf>();
    QVERIFY(!last.implied_vol);
    QVERIFY(!last.date_line);
    // One signal each for the date, the volatility and the reset, which clears both values in a
    // single report.
    QCOMPARE(changed.count(), 3);
  }

  // Worked out apart from the code, with the textbook Black-Scholes formulas (r 4 %, 365 days,
  // T = 430/365, sigma 0.48): d1 = 0.22194, d2 = -0.29905; per share N(d1) = 0.58782, value
  // $27.7147 (so the edge rounds to $0.00, shown unsigned); probabilities N(d2) at each level.
  void analysis_shows_each_figure_with_its_unit() {
    AnalysisPanel panel;
    panel.set_setup(setup_);
    struct Expected {
      const char* name;
      QString text;
    };
    // Delta, gamma and the other position figures cover 200 shares: 0.58782 * 200 gives 117.6. The
    // expected profit compares the value grown at the rate to expiry with the premium: 27.7147 *
    // e^(0.04 * 430 / 365) = 29.052, less 27.71, times 200 is about 268.39.
    const std::vector<Expected> figures = {
        {"analysis_delta", QStringLiteral("117.6 shares")},
        {"analysis_gamma", QStringLiteral("1.07 shares per $1")},
        {"analysis_theta", QStringLiteral("-$7.81 per day")},
        {"analysis_vega", QStringLiteral("+$118.50 per point of volatility")},
        {"analysis_rho", QStringLiteral("+$128.95 per point of the rate")},
        {"analysis_probability_of_profit", QStringLiteral("26.6\u00a0%")},
        {"analysis_target_0", QStringLiteral("36.2\u00a0% (stock at $154.28)")},
        {"analysis_target_1", QStringLiteral("30.2\u00a0% (stock at $168.30)")},
        {"analysis_target_2", QStringLiteral("25.0\u00a0% (stock at $182.33)")},
        {"analysis_target_3", QStringLiteral("17.1\u00a0% (stock at $210.38)")},
        {"analysis_model_value",
         QStringLiteral("$27.71 per share vs $27.71 premium, a difference of $0.00")},
        {"analysis_expected_profit", QStringLiteral("+$268.39")},
        {"analysis_breakeven_move", QStringLiteral("+26.7\u00a0%")},
        {"analysis_leverage", QStringLiteral("3.0\u00d7")},
    };
    for (const auto& figure : figures) {
      auto* label = child<QLabel>(panel, figure.name);
      // A missing label ends the test here with its name, before the pointer is used.
      QVERIFY2(label != nullptr, figure.name);
      QCOMPARE(label->text(), figure.text);
      QVERIFY2(!label->toolTip().isEmpty(), figure.name);
    }
    QVERIFY(panel.report_text().contains(QStringLiteral("Delta: ")));
    // The panel is never shown, so isVisible would be false for any label; isHidden tells whether
    // this one was hidden itself.
    QVERIFY(child<QLabel>(panel, "analysis_notes")->isHidden());

    copy_report(panel.report_text());
    QCOMPARE(QGuiApplication::clipboard()->text(), panel.report_text());

    panel.clear();
    // After clearing there is no report to copy, and the figures show a dash in place of the old
    // values.
    QVERIFY(panel.report_text().isEmpty());
    QCOMPARE(child<QLabel>(panel, "analysis_delta")->text(), QStringLiteral("\u2014"));
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::WhatIfWidgetTest)
#include "what_if_widget_test.moc"
