#include <QApplication>
#include <QMainWindow>

#include "leap_desktop/leap_desktop_app.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QMainWindow root;
  leap_desktop::LeapDesktopApp app(root);
  root.show();
  return QApplication::exec();
}
