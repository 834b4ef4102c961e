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

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace leap_desktop::testing {
namespace {

template <typename T>
T* child(QWidget& parent, const char* name) {
  return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class WhatIfWidgetTest : public QObject {
  Q_OBJECT

  leap::LeapSetup setup_;

 private slots:
  void initTestCase() { setup_ = demo_setup(); }

  // The volatility moves in half points from the chain's 48 %, never below 0 or 50 points away.
  void volatility_slider_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<std::optional<double>>("implied_vol");
    QTest::newRow("up 2 points") << 4 << std::optional<double>(50.0);
    QTest::newRow("down 10.5 points") << -21 << std::optional<double>(37.5);
    QTest::newRow("lowest is 0") << -500 << std::optional<double>(0.0);
    QTest::newRow("highest is +50") << 500 << std::optional<double>(98.0);
  }

  void volatility_slider() {
    QFETCH(int, steps);
    QFETCH(std::optional<double>, implied_vol);
    WhatIfControls controls;
    controls.set_setup(setup_);
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    child<QSlider>(controls, "whatIfVolatilitySlider")->setValue(steps);
    QCOMPARE(changed.count(), 1);
    const auto what_if = changed.last().at(0).value<leap_chart::WhatIf>();
    QCOMPARE(what_if.implied_vol, implied_vol);
    QVERIFY(!what_if.date_line);
    QCOMPARE(child<QDoubleSpinBox>(controls, "whatIfVolatility")->value(), *implied_vol);
  }

  void typing_the_chain_value_is_no_what_if() {
    WhatIfControls controls;
    controls.set_setup(setup_);
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    auto* box = child<QDoubleSpinBox>(controls, "whatIfVolatility");
    box->setValue(61.3);
    box->setValue(setup_.implied_vol);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!changed.last().at(0).value<leap_chart::WhatIf>().implied_vol);
  }

  void date_slider_sets_the_line_and_reset_clears_all() {
    WhatIfControls controls;
    const QDate today(2026, 3, 1);
    controls.set_setup(setup_, today);
    QSignalSpy changed(&controls, &WhatIfControls::whatIfChanged);
    child<QSlider>(controls, "whatIfDateSlider")->setValue(100);
    QVERIFY(child<QCheckBox>(controls, "whatIfDateLineOn")->isChecked());
    QCOMPARE(changed.last().at(0).value<leap_chart::WhatIf>().date_line, std::optional<int>(100));
    const auto* date_text = child<QLabel>(controls, "whatIfDateText");
    QCOMPARE(date_text->text(), QStringLiteral("2026-06-09"));
    QCOMPARE(date_text->toolTip(),
             "Day 100, " + QString::number(setup_.dte - 100) + " days to expiry");
    QCOMPARE(child<QSlider>(controls, "whatIfDateSlider")->maximum(), setup_.dte);

    child<QSlider>(controls, "whatIfVolatilitySlider")->setValue(10);
    QTest::mouseClick(child<QPushButton>(controls, "whatIfReset"), Qt::LeftButton);
    const auto last = changed.last().at(0).value<leap_chart::WhatIf>();
    QVERIFY(!last.implied_vol);
    QVERIFY(!last.date_line);
    QCOMPARE(changed.count(), 3);
  }

  void analysis_shows_each_figure_with_its_unit() {
    AnalysisPanel panel;
    panel.set_setup(setup_);
    const auto a = leap::analyze_setup(setup_);
    struct Expected {
      const char* name;
      QString text;
    };
    const std::vector<Expected> figures = {
        {"analysisDelta", QString::number(a.delta, 'f', 1) + " shares"},
        {"analysisGamma", QString::number(a.gamma, 'f', 2) + " shares per $1"},
        {"analysisTheta", dollars_text(a.theta_per_day) + " per day"},
        {"analysisVega", "+" + dollars_text(a.vega_per_point) + " per point of volatility"},
        {"analysisProbabilityOfProfit",
         QString::number(a.probability_of_profit * 100, 'f', 1) + "\u00a0%"},
        {"analysisTarget0", QString::number(a.probability_at_targets[0] * 100, 'f', 1) + "\u00a0%"},
        {"analysisTarget3", QString::number(a.probability_at_targets[3] * 100, 'f', 1) + "\u00a0%"},
        {"analysisModelValue", dollars_text(a.model_value) + " per share vs $27.71 premium"},
    };
    for (const auto& figure : figures) {
      auto* label = child<QLabel>(panel, figure.name);
      QVERIFY2(label != nullptr, figure.name);
      QVERIFY2(label->text().startsWith(figure.text),
               qPrintable(QString::fromLatin1(figure.name) + ": " + label->text()));
      QVERIFY2(!label->toolTip().isEmpty(), figure.name);
    }
    // Rising volatility helps a long call; time works against it.
    QVERIFY(a.vega_per_point > 0 && a.theta_per_day < 0);
    QVERIFY(panel.report_text().contains(QStringLiteral("Delta: ")));
    QVERIFY(child<QLabel>(panel, "analysisNotes")->isHidden());

    copy_report(panel.report_text());
    QCOMPARE(QGuiApplication::clipboard()->text(), panel.report_text());

    panel.clear();
    QVERIFY(panel.report_text().isEmpty());
    QCOMPARE(child<QLabel>(panel, "analysisDelta")->text(), QStringLiteral("\u2014"));
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::WhatIfWidgetTest)
#include "what_if_widget_test.moc"
