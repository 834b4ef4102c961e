// Saves pictures of the window, for looking at the layout:
//   leap_desktop_snapshots FOLDER
// start.png (as opened), loaded.png (a loaded chain), loaded-smallest.png (at the minimum size),
// loaded-wide.png, then after calculating a LEAP call summary-WxH.png and chart-WxH.png at the
// opening size, the smallest size and a wide one. The market is an in-memory one, or the server
// named by LEAP_MARKET_DATA_URL. Under X (QT_QPA_PLATFORM=xcb, as with xvfb-run) the pictures
// are taken from the screen, as the window shows there.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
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

bool save(QMainWindow& root, const QDir& folder, const QString& name) {
  QTest::qWait(300);
  const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                              ? root.screen()->grabWindow(root.winId())
                              : root.grab();
  return picture.save(folder.filePath(name));
}

bool wait_for_jobs(const leap_desktop::LeapDesktopApp& app) {
  return QTest::qWaitFor([&] { return app.jobs_in_flight() == 0; }, 30'000);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: leap_desktop_snapshots FOLDER\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (qEnvironmentVariableIsEmpty("LEAP_MARKET_DATA_URL")) {
    auto market = std::make_shared<leap::testing::FakeMarketData>();
    market->set_symbol("NVDA", sample_stock());
    leap::set_market_data_client(market);
  }

  QMainWindow root;
  leap_desktop::LeapDesktopApp app(root);
  root.show();
  if (!QTest::qWaitForWindowExposed(&root)) return 1;
  std::printf("layout needs at least %d x %d\n", root.minimumSizeHint().width(),
              root.minimumSizeHint().height());
  bool saved = save(root, folder, QStringLiteral("start.png"));

  app.load_ticker();
  if (!wait_for_jobs(app)) return 1;
  saved = saved && save(root, folder, QStringLiteral("loaded.png"));
  root.resize(980, 680);
  saved = saved && save(root, folder, QStringLiteral("loaded-smallest.png"));
  root.resize(1700, 1000);
  saved = saved && save(root, folder, QStringLiteral("loaded-wide.png"));

  // A LEAP call, two contracts.
  const int leap_index = app.expiration_combo->findText(QStringLiteral("LEAP"), Qt::MatchEndsWith);
  if (leap_index < 0) return 1;
  app.expiration_combo->setCurrentIndex(leap_index);
  emit app.expiration_combo->activated(leap_index);
  if (!wait_for_jobs(app)) return 1;
  app.contracts_var.set(QStringLiteral("2"));
  app.calculate();
  if (!wait_for_jobs(app) || !app.chart_bytes) return 1;
  for (const QSize size : {QSize(1280, 820), QSize(980, 680), QSize(1700, 1000)}) {
    root.resize(size);
    const QString suffix = QStringLiteral("-%1x%2.png").arg(root.width()).arg(root.height());
    app.notebook->setCurrentWidget(app.summary_tab);
    saved = saved && save(root, folder, QStringLiteral("summary") + suffix);
    app.notebook->setCurrentWidget(app.chart_tab);
    saved = saved && save(root, folder, QStringLiteral("chart") + suffix);
  }
  return saved ? 0 : 1;
}
