/*
 * Creates the application object first, as widgets need it, then shows the window and runs events.
 */
#include <QApplication>

#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  leap_desktop::LeapDesktopApp window;
  window.show();
  return QApplication::exec();
}
