// Starts the real window and event loop, starts a ticker load that the market holds, and closes
// the window while the load waits. The program must end at once and cleanly: the event loop
// ends with the window, the waiting worker does not hold the process, and its completion,
// posted while the program shuts down, never runs.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

#include "fake_market_data.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

int main(int argc, char* argv[]) {
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  market->hold();
  leap::set_market_data_client(market);

  int exit_code = 0;
  {
    QApplication application(argc, argv);
    leap_desktop::LeapDesktopApp window;
    window.show();

    auto* ticker = window.findChild<QLineEdit*>(QStringLiteral("ticker_entry"));
    QTimer::singleShot(0, &window, [ticker] { emit ticker->returnPressed(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
      if (market->waiting() > 0) window.close();
    });
    poll.start(10);
    exit_code = QApplication::exec();
    // The worker now finishes and posts while the window and the loop go away.
    market->release_all();
  }
  if (market->requests() == 0) {
    std::fputs("the load never reached the market\n", stderr);
    return 1;
  }
  return exit_code;
}
