#ifndef LEAP_TESTS_DESKTOP_DESKTOP_TEST_MAIN_HPP
#define LEAP_TESTS_DESKTOP_DESKTOP_TEST_MAIN_HPP

#include <QApplication>
#include <QTest>
#include <memory>

namespace leap_desktop::testing {

// The application as the desktop program sets it up, except that closing the last window does
// not end it: tests close windows themselves.
std::unique_ptr<QApplication> start_test_application(int& argc, char* argv[]);

}  // namespace leap_desktop::testing

// The main() of a desktop test program: one Qt Test class, run with the program's arguments
// (so `program someTestFunction` runs one function, `program -functions` lists them).
#define LEAP_DESKTOP_TEST_MAIN(TestClass)                                               \
  int main(int argc, char* argv[]) {                                                    \
    const auto application = leap_desktop::testing::start_test_application(argc, argv); \
    TestClass test;                                                                     \
    return QTest::qExec(&test, argc, argv);                                             \
  }

#endif  // LEAP_TESTS_DESKTOP_DESKTOP_TEST_MAIN_HPP
