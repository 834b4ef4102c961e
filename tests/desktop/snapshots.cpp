// Saves pictures of the window on the in-memory market, for looking at the layout:
//   leap_desktop_snapshots FOLDER
// start.png (as opened), loaded.png (a loaded chain), loaded-smallest.png (at the minimum size),
// loaded-wide.png.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTest>
#include <cstdio>

#include "fake_market_data.hpp"
#include "leap/dates.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

namespace {

std::string date_in(int days) {
  return leap::format_iso_date(leap::add_days(leap::today_local(), days));
}

leap::testing::FakeSymbol sample_stock() {
  leap::testing::FakeSymbol stock;
  stock.last_price = 1234.56;
  for (const int days : {12, 40, 75, 130, 190, 250, 310, 400, 580, 760}) {
    const std::string date = date_in(days);
    stock.expirations.push_back(date);
    for (double strike = 900; strike <= 1600; strike += 25) {
      leap::ChainRow row;
      row.strike = strike;
      const double intrinsic = std::max(0.0, 1234.56 - strike);
      row.bid = intrinsic + 40 + days / 10.0;
      row.ask = *row.bid + 2.4;
      row.implied_volatility = 0.42 + (strike - 1200) / 5000;
      stock.chains[date].push_back(row);
    }
  }
  return stock;
}

bool save(QMainWindow& root, const QDir& folder, const char* name) {
  QTest::qWait(100);
  return root.grab().save(folder.filePath(QString::fromLatin1(name)));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: leap_desktop_snapshots FOLDER\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  market->set_symbol("NVDA", sample_stock());
  leap::set_market_data_client(market);

  QMainWindow root;
  leap_desktop::LeapDesktopApp app(root);
  root.show();
  if (!QTest::qWaitForWindowExposed(&root)) return 1;
  std::printf("layout needs at least %d x %d\n", root.minimumSizeHint().width(),
              root.minimumSizeHint().height());
  bool saved = save(root, folder, "start.png");

  app.load_ticker();
  if (!QTest::qWaitFor([&] { return app.jobs_in_flight() == 0; })) return 1;
  saved = saved && save(root, folder, "loaded.png");
  root.resize(980, 680);
  saved = saved && save(root, folder, "loaded-smallest.png");
  root.resize(1700, 1000);
  saved = saved && save(root, folder, "loaded-wide.png");
  return saved ? 0 : 1;
}
