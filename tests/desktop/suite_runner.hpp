#ifndef LEAP_TESTS_DESKTOP_SUITE_RUNNER_HPP
#define LEAP_TESTS_DESKTOP_SUITE_RUNNER_HPP

#include <QObject>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

namespace leap_desktop::testing {

// Runs the test classes; with a class name as first argument, only that one (so that CTest lists
// each class as a test of its own). Exit status 2 when no class has that name.
inline int run_suites(int argc, char* argv[], const std::vector<std::unique_ptr<QObject>>& suites) {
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

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_SUITE_RUNNER_HPP
