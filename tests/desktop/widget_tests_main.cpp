// Runs the widget test classes; with a class name as first argument, only that one.
#include <QApplication>
#include <QTest>
#include <cstring>

#include "widget_fixture.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::unique_ptr<QObject>> suites;
  for (auto* make :
       {&leap_desktop::testing::make_chart_view_suites, &leap_desktop::testing::make_what_if_suites,
        &leap_desktop::testing::make_compare_suites}) {
    for (auto& suite : make()) suites.push_back(std::move(suite));
  }

  const char* only = argc > 1 ? argv[1] : nullptr;
  int failures = 0;
  int run = 0;
  for (const auto& suite : suites) {
    const char* name = suite->metaObject()->className();
    if (const char* last = std::strrchr(name, ':')) name = last + 1;
    if (only != nullptr && std::strcmp(name, only) != 0) continue;
    ++run;
    failures += QTest::qExec(suite.get(), 1, argv);
  }
  return run == 0 ? 2 : failures;
}
