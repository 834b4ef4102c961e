#ifndef LEAP_TESTS_DESKTOP_TEST_SUITES_HPP
#define LEAP_TESTS_DESKTOP_TEST_SUITES_HPP

#include <QObject>
#include <memory>
#include <vector>

namespace leap_desktop::testing {

// Every Qt Test class of the desktop tests, one instance each.
std::vector<std::unique_ptr<QObject>> make_window_suites();
std::vector<std::unique_ptr<QObject>> make_ticker_suites();
std::vector<std::unique_ptr<QObject>> make_chain_suites();
std::vector<std::unique_ptr<QObject>> make_overlap_suites();
std::vector<std::unique_ptr<QObject>> make_calculation_suites();
std::vector<std::unique_ptr<QObject>> make_chart_tab_suites();
std::vector<std::unique_ptr<QObject>> make_results_tools_suites();

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_TEST_SUITES_HPP
