// Runs the widget test classes; with a class name as first argument, only that one.
#include <QApplication>

#include "leap_desktop/chart_view/chart_view.hpp"
#include "suite_runner.hpp"
#include "widget_fixture.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::unique_ptr<QObject>> suites;
  for (auto* make :
       {&leap_desktop::testing::make_chart_view_suites, &leap_desktop::testing::make_what_if_suites,
        &leap_desktop::testing::make_compare_suites}) {
    for (auto& suite : make()) suites.push_back(std::move(suite));
  }

  return leap_desktop::testing::run_suites(argc, argv, suites);
}
