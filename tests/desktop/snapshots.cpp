// Saves pictures of the window, for looking at the layout:
//   leap_desktop_snapshots FOLDER
// At 980 x 680, 1280 x 820 and the whole screen: the window as opened, loaded, during a slow
// chain load, with the summary and with the chart; then an error box with its details shown,
// and the save dialog. The market is an in-memory one. Under X (QT_QPA_PLATFORM=xcb, as with
// xvfb-run) the pictures are taken from the screen, boxes and dialogs included.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <leap/yahoo.hpp>

#include "fake_market_data.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/profit_chart_view.hpp"

namespace {

using leap::testing::date_in;

// Ten expirations of 29 strikes each, 900 to 1600 in steps of 25, priced by formula so that the
// figures are the same on each run.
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
      // What the call is worth if exercised, plus a part that grows with the days left: strike
      // 1200 at 40 days gives 34.56 + 40 + 4 = 78.56 bid and 80.96 ask.
      row.bid = intrinsic + 40 + days / 10.0;
      row.ask = *row.bid + 2.4;
      row.implied_volatility = 0.42 + (strike - 1200) / 5000;
      // Thin far from the money, so the table shows its liquidity marks.
      row.open_interest = std::max(20.0, std::round(3000.0 - 90.0 * std::abs(strike - 1234.56)));
      // Only strikes 1225 and 1250 lie near enough to the price to rise above the floor of 20:
      // 1225 gives 3000 - 90 * 9.56, rounded to 2140, and a volume of 86. At the floor, 20 / 25
      // rounds to 1.
      row.volume = std::round(*row.open_interest / 25.0);
      stock.chains[date].push_back(row);
    }
  }
  return stock;
}

bool on_x() {
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// The window alone, or under X the whole screen with whatever is open on it.
bool save(QWidget& window, const QDir& folder, const QString& name, bool whole_screen = false) {
  // Runs the event loop so that layout and painting catch up with the last change before the
  // picture is taken.
  QTest::qWait(400);
  QPixmap picture;
  if (on_x()) {
    picture =
        whole_screen ? window.screen()->grabWindow(0) : window.screen()->grabWindow(window.winId());
  } else {
    picture = window.grab();
  }
  std::printf("%s\n", qPrintable(name));
  // False when the file cannot be written; QPixmap::save does not create the folder, so it has to
  // exist already.
  return picture.save(folder.filePath(name));
}

bool wait_for_jobs(const leap_desktop::LeapDesktopApp& app, int left = 0) {
  return QTest::qWaitFor([&] { return app.jobs_in_flight() <= left; }, 30'000);
}

// Once a modal window opens, `act` runs on it (then closes it) from the event loop.
void when_modal_opens(std::function<void(QWidget&)> act) {
  // Has to be armed before the action that opens the dialog: a modal dialog may keep that call
  // from returning until it is closed, while this timer still fires from the dialog's own event
  // loop.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped first, because `act` waits in save() with events running, and a timer still going
    // would start `act` again on the same dialog. Deletion is put off since the timer is the
    // sender of the signal being handled.
    poll->stop();
    poll->deleteLater();
    act(*modal);
  });
  poll->start(50);
}

}  // namespace

// Exit status 0 when no picture failed to save, 1 when one did, a checked wait ran out or the
// chart was missing, 2 without a folder.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  // Checked after QApplication is built, since that takes the options Qt knows, such as -platform,
  // out of argc and argv and leaves the folder first.
  if (argc < 2) {
    std::fputs("usage: leap_desktop_snapshots FOLDER\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  market->set_symbol("NVDA", sample_stock());
  market->set_symbol("ABCDEFGHIJKLMNOPQRSTUVWXYZ", sample_stock());
  leap::set_market_data_client(market);

  leap_desktop::LeapDesktopApp window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::printf("layout needs at least %d x %d\n", window.minimumSizeHint().width(),
              window.minimumSizeHint().height());
  auto* ticker = window.findChild<QLineEdit*>(QStringLiteral("ticker_entry"));
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("expiration_combo"));
  auto* notebook = window.findChild<QTabWidget*>(QStringLiteral("notebook"));
  auto* calculate = window.findChild<QPushButton*>(QStringLiteral("calculate_button"));
  auto* save_button = window.findChild<QPushButton*>(QStringLiteral("save_button"));
  auto* count = window.findChild<QLineEdit*>(QStringLiteral("contracts_entry"));
  const QSize screen = window.screen()->availableGeometry().size();
  // Once one save fails, && skips the later ones, so the pictures stop there, while the clicks and
  // loads go on and the exit status is 1.
  bool saved = true;

  for (const QSize size : {QSize(980, 680), QSize(1280, 820), screen}) {
    window.resize(size);
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
    notebook->setCurrentIndex(0);
    ticker->setText(QStringLiteral("NVDA"));
    saved = saved && save(window, folder, QStringLiteral("start") + suffix);

    // A long symbol whose chain takes its time.
    market->hold();
    ticker->setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QTest::keyClick(ticker, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return market->waiting() > 0; }, 5000)) return 1;
    market->release(2);
    // Waits for the moment to be pictured: the combo has its expirations while a further market
    // call is still held back.
    if (!QTest::qWaitFor([&] { return market->waiting() > 0 && combo->count() > 0; }, 5000)) {
      return 1;
    }
    QTest::qWait(3200);  // long enough for the waited seconds to show
    saved = saved && save(window, folder, QStringLiteral("chain-loading") + suffix);
    market->release_all();
    if (!wait_for_jobs(window)) return 1;
    saved = saved && save(window, folder, QStringLiteral("loaded-long-symbol") + suffix);

    ticker->setText(QStringLiteral("NVDA"));
    QTest::keyClick(ticker, Qt::Key_Return);
    if (!wait_for_jobs(window)) return 1;
    saved = saved && save(window, folder, QStringLiteral("loaded") + suffix);

    const int leap_index = combo->findText(QStringLiteral("LEAP"), Qt::MatchEndsWith);
    combo->setCurrentIndex(leap_index);
    // setCurrentIndex does not emit `activated`, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to have the window react.
    emit combo->activated(leap_index);
    if (!wait_for_jobs(window)) return 1;
    count->setText(QStringLiteral("2"));
    QTest::mouseClick(calculate, Qt::LeftButton);
    if (!wait_for_jobs(window) || !window.chart_bytes()) return 1;
    saved = saved && save(window, folder, QStringLiteral("chart") + suffix);
    // Tabs are chosen by position: 0 summary, 1 chart, 2 analysis, 3 comparison. The chart picture
    // just above selects none, so it relies on the calculation having brought the chart forward.
    notebook->setCurrentIndex(0);
    saved = saved && save(window, folder, QStringLiteral("summary") + suffix);
    notebook->setCurrentIndex(2);
    saved = saved && save(window, folder, QStringLiteral("analysis") + suffix);

    // Pointing at a cell, a what-if, full size, and the comparison.
    notebook->setCurrentIndex(1);
    auto* chart = window.findChild<leap_desktop::ProfitChartView*>(QStringLiteral("chart_label"));
    auto* canvas = chart->findChild<QWidget*>(QStringLiteral("profit_chart_canvas"));
    const QRectF picture = chart->picture_rect();
    // A point given as shares of the picture, so it falls on the same part of the chart at each
    // size: a 1000 x 500 picture at (10, 20) gives (460, 220).
    const QPointF at = picture.topLeft() + QPointF(picture.width() * 0.45, picture.height() * 0.4);
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    saved = saved && save(window, folder, QStringLiteral("chart-pointing") + suffix);
    window.findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();
    auto* volatility = window.findChild<QDoubleSpinBox*>(QStringLiteral("what_if_volatility"));
    volatility->setValue(volatility->value() + 15);
    window.findChild<QCheckBox*>(QStringLiteral("what_if_date_line_on"))->click();
    saved = saved && save(window, folder, QStringLiteral("chart-what-if") + suffix);
    auto* date = window.findChild<QSlider*>(QStringLiteral("what_if_date_slider"));
    date->setValue(date->maximum() / 2);
    notebook->setCurrentIndex(2);
    saved = saved && save(window, folder, QStringLiteral("analysis-what-if") + suffix);
    notebook->setCurrentIndex(1);
    // Zoomed with the what-if open, scrolled into the middle: the axes stay at the edges.
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Plus);
    QTest::keyClick(chart, Qt::Key_Plus);
    QTest::keyClick(chart, Qt::Key_Down);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_PageUp);
    saved = saved && save(window, folder, QStringLiteral("chart-what-if-zoomed") + suffix);
    // The values, the panel and the zoom are put back, both for the double-click at `at`, which
    // was measured before zooming, and because the next size reuses this window.
    window.findChild<QPushButton*>(QStringLiteral("what_if_reset"))->click();
    window.findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();
    QTest::keyClick(chart, Qt::Key_0);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at.toPoint());
    saved = saved && save(window, folder, QStringLiteral("chart-full-size") + suffix);
    QTest::keyClick(chart, Qt::Key_0);
    notebook->setCurrentIndex(3);
    auto* compare = window.findChild<leap_desktop::CompareLeapsTab*>();
    if (!QTest::qWaitFor([&] { return !compare->loading(); }, 20000)) return 1;
    saved = saved && save(window, folder, QStringLiteral("compare") + suffix);
    notebook->setCurrentIndex(1);
  }

  // The save dialog, then an error box from a network that is down, details shown.
  window.resize(1280, 820);
  when_modal_opens([&](QWidget& dialog) {
    saved = saved && save(window, folder, QStringLiteral("save-dialog.png"), true);
    qobject_cast<QDialog*>(&dialog)->reject();
  });
  QTest::mouseClick(save_button, Qt::LeftButton);

  // Port 1 on this machine normally has no listener, so the load fails without leaving the
  // machine, and the box shows an error from the real client.
  leap::set_market_data_client(std::make_shared<leap::YahooFinanceClient>(
      leap::YahooOptions::for_base_url("http://127.0.0.1:1")));
  when_modal_opens([&](QWidget& box) {
    for (auto* button : box.findChildren<QAbstractButton*>()) {
      // The button that unfolds the details has ActionRole in a QMessageBox; going by role avoids
      // matching its label, which changes with state and language.
      if (qobject_cast<QMessageBox*>(&box)->buttonRole(button) == QMessageBox::ActionRole) {
        button->click();
      }
    }
    saved = saved && save(window, folder, QStringLiteral("error-details.png"), true);
    qobject_cast<QDialog*>(&box)->accept();
  });
  ticker->setText(QStringLiteral("NVDA"));
  QTest::keyClick(ticker, Qt::Key_Return);
  wait_for_jobs(window);
  // Leaves time for the box to open, the 50 ms poll to see it and save() to wait its 400 ms, all
  // of which run from this event loop.
  QTest::qWait(1000);
  return saved ? 0 : 1;
}
