// Runs the desktop test classes; with a class name as first argument, only that one (so that
// CTest lists each class as a test of its own).
#include <QApplication>

#include "leap_desktop/chart_view/chart_view.hpp"
#include "suite_runner.hpp"
#include "test_suites.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  // Tests close windows themselves; the event loop is not what they observe.
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::unique_ptr<QObject>> suites;
  for (auto* make :
       {&leap_desktop::testing::make_window_suites, &leap_desktop::testing::make_ticker_suites,
        &leap_desktop::testing::make_chain_suites, &leap_desktop::testing::make_overlap_suites,
        &leap_desktop::testing::make_calculation_suites,
        &leap_desktop::testing::make_chart_tab_suites,
        &leap_desktop::testing::make_results_tools_suites}) {
    for (auto& suite : make()) suites.push_back(std::move(suite));
  }

  return leap_desktop::testing::run_suites(argc, argv, suites);
}
