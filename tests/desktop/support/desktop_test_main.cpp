/*
 * Builds the QApplication for a test program; Qt keeps the reference to argc, so the caller's
 * variable must outlive the returned object.
 */
#include "desktop_test_main.hpp"

#include "leap_desktop/chart_view/chart_view.hpp"

namespace leap_desktop::testing {

std::unique_ptr<QApplication> start_test_application(int& argc, char* argv[]) {
  auto application = std::make_unique<QApplication>(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  QApplication::setQuitOnLastWindowClosed(false);
  return application;
}

}  // namespace leap_desktop::testing
