// Saves a picture of each new widget in a window, for looking at the layout:
// leap_desktop_widget_snapshots [folder] (default /work/shots/whatif).
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>

#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/what_if_controls.hpp"
#include "widget_fixture.hpp"

using namespace leap_desktop;
using namespace leap_desktop::testing;

namespace {

// The picture format follows from the .png ending, and the folder has to exist by now, which main
// sees to before the first call.
void save(QWidget& widget, const QString& folder, const QString& name) {
  widget.grab().save(folder + "/" + name + ".png");
}

// True once the newest request is on screen: the shown generation has caught up with the current
// one and there is a picture. The wait keeps the event loop running and gives up after 20 seconds.
bool settled(const ProfitChartView& view) {
  return QTest::qWaitFor(
      [&] { return view.shown_generation() == view.generation() && !view.picture().isNull(); },
      20000);
}

// Puts a hover on the chart without a real pointer. It reads the view's grid and picture, so the
// view has to be settled first.
void hover_middle(ProfitChartView& view) {
  auto* canvas = view.findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
  const auto cell = view.grid()->cell(6, 5);
  const QRectF rect = view.picture_rect();
  // Cell positions count picture pixels, the event needs canvas coordinates: a picture 1000 pixels
  // wide shown 500 wide gives a factor of 0.5. The 4 pixels added below put the point inside the
  // cell and not on its edge.
  const double per_pixel = rect.width() / view.picture().width();
  const QPointF point = rect.topLeft() + QPointF(cell.left + 4, cell.top + 4) * per_pixel;
  QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers before it returns, so the grab that follows comes after the canvas has
  // handled the move.
  QCoreApplication::sendEvent(canvas, &move);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "/work/shots/whatif";
  QDir().mkpath(folder);
  const auto setup = demo_setup();

  // The chart with the what-if controls beside it, at the window's default size.
  QWidget chart_window;
  auto* view = new ProfitChartView("Built by quillmere.example");
  auto* controls = new WhatIfControls;
  controls->setFixedWidth(300);
  auto* layout = new QHBoxLayout(&chart_window);
  layout->addWidget(view, 1);
  layout->addWidget(controls);
  // Connected before either setup is set, so a change the controls announce while taking theirs
  // reaches the chart too.
  QObject::connect(controls, &WhatIfControls::whatIfChanged, view, &ProfitChartView::set_what_if);
  chart_window.resize(1000, 700);
  chart_window.show();
  view->set_setup(setup);
  controls->set_setup(setup);
  settled(*view);
  hover_middle(*view);
  save(chart_window, folder, "chart_fit_hover");

  // Setting the property by name works through a plain QWidget pointer, without the slider's own
  // class. The chart then has to settle again before it is hovered and saved.
  controls->findChild<QWidget*>("what_if_volatility_slider")->setProperty("value", 30);
  controls->findChild<QWidget*>("what_if_date_slider")->setProperty("value", 200);
  settled(*view);
  hover_middle(*view);
  save(chart_window, folder, "chart_what_if");

  view->set_zoom(1.0);
  settled(*view);
  hover_middle(*view);
  save(chart_window, folder, "chart_zoom");

  AnalysisPanel panel;
  panel.set_setup(setup);
  panel.resize(460, 520);
  panel.show();
  QTest::qWait(50);
  save(panel, folder, "analysis_panel");

  // The comparison over a fuller chain.
  auto market = install_fake_market();
  leap::testing::FakeSymbol nvda;
  nvda.last_price = 140.25;
  for (const int days : {300, 430, 800}) {
    const std::string expiry = date_in(days);
    nvda.expirations.push_back(expiry);
    const double years = days / 365.0;
    for (double strike = 75; strike <= 210; strike += 15) {
      // Made-up but plausible prices: intrinsic value plus a time value that grows with the root
      // of the years left and fades with distance from 140.25. The 75 strike has 65.25 of
      // intrinsic value; bid and ask lie 0.30 either side of the sum.
      const double intrinsic = std::max(0.0, 140.25 - strike);
      const double time =
          140.25 * 0.2 * std::sqrt(years) * std::exp(-std::abs(strike - 140.25) / 120);
      nvda.chains[expiry].push_back(
          call_row(strike, intrinsic + time - 0.3, intrinsic + time + 0.3, 0.48));
    }
  }
  market->set_symbol("NVDA", nvda);
  CompareLeapsTab tab;
  tab.resize(1100, 560);
  tab.show();
  // Held requests keep the tab loading for as long as the picture takes; release_all below lets
  // the comparison finish.
  market->hold();
  tab.load("NVDA");
  QTest::qWait(50);
  save(tab, folder, "compare_loading");
  market->release_all();
  // A load still going after 20 seconds ends the run with status 1, before a half-filled table
  // could be saved as the finished one.
  if (!QTest::qWaitFor([&] { return !tab.loading(); }, 20000)) return 1;
  QTest::qWait(50);
  save(tab, folder, "compare_table");
  return 0;
}
