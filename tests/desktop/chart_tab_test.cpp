// The chart tab: the chart fitted to its view at every size change, its colours on the way to
// the screen, and saving it.
#include "leap_desktop/chart_tab.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <leap_chart/leap_chart.hpp>

#include "desktop_test_main.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "setup_builder.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

const std::vector<leap::ChainRow> CHAIN = {call_row(140, 21.0, 21.6, 0.45),
                                           call_row(150, 16.2, 16.8, 0.44)};

// The setup of the charts shown here.
leap::LeapSetup chart_setup() {
  return leap::testing::SetupBuilder()
      .symbol("NVDA")
      .price(150.0)
      .expiration(date_in(300), 300)
      .strike(150.0)
      .premium(16.5)
      .implied_vol(44.0)
      .contracts(2)
      .build();
}

// A chart as the chart library draws it.
std::vector<std::uint8_t> real_chart() {
  return leap_chart::build_profit_chart(chart_setup(), BRAND);
}

// Shows `png` as the window's chart with the chart tab in front.
void show_chart(TestWindow& window, std::vector<std::uint8_t> png) {
  window.ui->notebook->setCurrentWidget(window.ui->chart_tab);
  window.ui->chart_label->set_chart(
      std::make_shared<const std::vector<std::uint8_t>>(std::move(png)), chart_setup());
}

// The room the chart has in its view: what the fit rules call the label.
QSize room_of(const ProfitChartView& view) {
  return view.findChild<QScrollArea*>(QStringLiteral("profit_chart_scroll"))->size();
}

// Gives the chart the room `room`, as the layout does when the window changes. Again once the
// view's foot has taken its height for the new width.
void give_room(ProfitChartView& view, QSize room) {
  for (int turn = 0; turn < 3 && room_of(view) != room; ++turn) {
    view.resize(view.size() + room - room_of(view));
  }
}

// The window's chart view on its own, out of any layout that would size it back, showing `png`
// in the room `room`.
struct LoneView {
  LoneView(std::vector<std::uint8_t> png, QSize room) {
    holder.resize(2600, 2000);  // a child's size changes at once, a window's when it is told to
    view = new ProfitChartView(std::string(BRAND), &holder);
    holder.show();
    view->set_chart(std::make_shared<const std::vector<std::uint8_t>>(std::move(png)),
                    chart_setup());
    give_room(*view, room);
  }
  QWidget holder;
  ProfitChartView* view = nullptr;
};

// Waits until the held PNG, scaled to `size`, is on show.
bool shows_held_png_at(const ProfitChartView& view, QSize size) {
  return QTest::qWaitFor([&] { return view.showing_held_png() && view.picture().size() == size; },
                         20000);
}

// The fit rules, told apart from the code: in a room of W x H, the picture fills the box of
// max(W - 12, 300) by max(H - 12, 300) on the side that limits, or is the chart's own size.
bool fits_the_rules(QSize picture, QSize room) {
  const int box_width = std::max(room.width() - 12, 300);
  const int box_height = std::max(room.height() - 12, 300);
  if (picture == QSize(1840, 1446)) return box_width >= 1840 && box_height >= 1446;
  return picture.width() <= box_width && picture.height() <= box_height &&
         (picture.width() == box_width || picture.height() == box_height);
}

// Loads NVDA and calculates, so that the window holds a chart and can save it; false when no
// chart came within the wait.
[[nodiscard]] bool calculate_a_chart(TestWindow& window) {
  window.market->set_symbol("NVDA", stock(150, {300}, CHAIN));
  window.load(QStringLiteral("NVDA"));
  QTest::mouseClick(window.ui->calculate_button, Qt::LeftButton);
  return window.wait_for_jobs() && window.app->chart_bytes();
}

QByteArray contents_of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray bytes_of(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

class ChartTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Every size change of the view scales the held chart anew: 12 pixels of margin, at least
  // 300 x 300, aspect kept, never enlarged.
  void fitted_to_the_view_data() {
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("small room") << QSize(200, 200) << QSize(300, 236);
    QTest::newRow("312 x 312") << QSize(312, 312) << QSize(300, 236);
    QTest::newRow("half size") << QSize(932, 735) << QSize(920, 723);
    QTest::newRow("height limits") << QSize(1000, 700) << QSize(875, 688);
    QTest::newRow("width limits") << QSize(700, 1000) << QSize(688, 541);
    QTest::newRow("own size") << QSize(1852, 1458) << QSize(1840, 1446);
    QTest::newRow("larger than the chart") << QSize(2400, 1800) << QSize(1840, 1446);
  }
  void fitted_to_the_view() {
    QFETCH(QSize, room);
    QFETCH(QSize, shown);
    static const std::vector<std::uint8_t> chart = real_chart();
    LoneView lone(chart, room);
    QCOMPARE(room_of(*lone.view), room);
    QVERIFY(shows_held_png_at(*lone.view, shown));
    QVERIFY(*lone.view->chart_bytes() == chart);  // scaled from, never replaced
  }

  // Through the layout: resizing the window rescales the chart to the view's new room, and the
  // PNG is decoded once for all of them.
  void follows_the_window() {
    TestWindow window;
    show_chart(window, real_chart());
    const Controls& ui = *window.ui;
    for (const QSize size : {QSize(1700, 1100), QSize(1000, 700), QSize(1280, 820)}) {
      window.app->resize(size);
      QTRY_COMPARE(window.app->size(), size.expandedTo(window.app->minimumSize()));
      QTRY_VERIFY(ui.chart_label->showing_held_png() &&
                  ui.chart_label->shown_generation() == ui.chart_label->generation());
      QVERIFY2(fits_the_rules(ui.chart_label->picture().size(), room_of(*ui.chart_label)),
               qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                              .arg(ui.chart_label->picture().width())
                              .arg(ui.chart_label->picture().height())
                              .arg(room_of(*ui.chart_label).width())
                              .arg(room_of(*ui.chart_label).height())));
    }
  }

  // Before the first chart the view shows nothing, whatever its size.
  void nothing_before_the_first_chart() {
    TestWindow window;
    window.ui->notebook->setCurrentWidget(window.ui->chart_tab);
    give_room(*window.ui->chart_label, QSize(900, 700));
    QTest::qWait(50);
    QVERIFY(window.ui->chart_label->picture().isNull());
    QCOMPARE(window.ui->chart_label->renders_started(), 0);
  }

  // Fitted, the view shows the chart laid out for its box, pixel for pixel as the chart library
  // draws it at that size, not the full chart shrunk; its readable text is never below 10
  // pixels.
  void fitted_view_shows_the_layout_for_its_box() {
    LoneView lone(real_chart(), QSize(1000, 700));
    QVERIFY(shows_held_png_at(*lone.view, QSize(875, 688)));
    const auto expected =
        leap_chart::render_fitted_profit_picture(chart_setup(), {}, 875, 688, 1.0, BRAND);
    const QImage drawn(expected.picture.image.rgb.data(), 875, 688, 875 * 3, QImage::Format_RGB888);
    QCOMPARE(lone.view->picture().convertToFormat(QImage::Format_RGB888), drawn);
    QCOMPARE(lone.view->grid()->row_edges, expected.picture.grid.row_edges);
    int smallest = 1000;
    for (const auto& text : lone.view->drawn_texts()) {
      if (text.role == leap_chart::TextRole::cell) smallest = std::min(smallest, text.size);
    }
    QVERIFY(smallest >= 11);
  }

  // After a calculation with the summary in front, the chart tab comes forward and the chart
  // is fitted to the room the view then has.
  void chart_tab_never_shown_before() {
    TestWindow window;
    QVERIFY(calculate_a_chart(window));
    const Controls& ui = *window.ui;
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    QTRY_VERIFY(ui.chart_label->showing_held_png() &&
                ui.chart_label->shown_generation() == ui.chart_label->generation());
    QVERIFY(ui.chart_label->picture().width() > 300);
    QVERIFY(fits_the_rules(ui.chart_label->picture().size(), room_of(*ui.chart_label)));
  }

  // The held PNG, byte for byte, under the name suggested for the latest ticker load.
  void save_writes_the_held_png() {
    TestWindow window;
    QVERIFY(calculate_a_chart(window));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    const auto chart = *app.chart_bytes();
    window.market->set_symbol("BRK.B", stock(410, {300}, CHAIN));
    window.load(QStringLiteral("brk.b"));
    QVERIFY(*app.chart_bytes() == chart);  // still the NVDA chart

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("saved.png"));
    // Something longer there already: replaced whole.
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(int(chart.size()) * 2, 'x'));
    existing.close();
    window.dialogs->save_answer = path;
    QTest::mouseClick(ui.save_button, Qt::LeftButton);

    QCOMPARE(window.dialogs->save_requests.size(), std::size_t{1});
    const SaveRequest& request = window.dialogs->save_requests[0];
    QCOMPARE(request.title, QStringLiteral("Save profit/loss chart"));
    QCOMPARE(request.suggested_name, QStringLiteral("BRK.B-leap-profit-chart.png"));
    QCOMPARE(request.filter, QStringLiteral("PNG image (*.png)"));
    QCOMPARE(request.default_suffix, QStringLiteral("png"));
    QCOMPARE(contents_of(path), bytes_of(chart));
    QVERIFY(window.dialogs->errors.empty());
    QVERIFY(ui.save_button->isEnabled());
    auto* note = app.findChild<QLabel*>(QStringLiteral("chart_saved_note"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Saved saved.png"));
  }

  void cancelled_save_writes_nothing() {
    TestWindow window;
    QVERIFY(calculate_a_chart(window));
    QTemporaryDir folder;
    window.dialogs->save_answer.reset();
    QTest::mouseClick(window.ui->save_button, Qt::LeftButton);
    QCOMPARE(window.dialogs->save_requests.size(), std::size_t{1});
    QCOMPARE(window.dialogs->save_requests[0].suggested_name,
             QStringLiteral("NVDA-leap-profit-chart.png"));
    QVERIFY(QDir(folder.path()).isEmpty());
    QVERIFY(window.dialogs->errors.empty());
    QVERIFY(!window.app->findChild<QLabel*>(QStringLiteral("chart_saved_note"))->isVisible());
  }

  // A file that cannot be written changes nothing in the window, and the user is told so
  // rather than left believing the chart was saved.
  void save_that_cannot_be_written() {
    TestWindow window;
    QVERIFY(calculate_a_chart(window));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    const auto chart = *app.chart_bytes();
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("gone/chart.png"));
    window.dialogs->save_answer = path;
    QTest::mouseClick(ui.save_button, Qt::LeftButton);

    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window.dialogs->errors[0].title, QStringLiteral("Save error"));
    QVERIFY(window.dialogs->errors[0].text.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
    QVERIFY(*app.chart_bytes() == chart);
    QVERIFY(ui.save_button->isEnabled());
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
  }

  void no_save_before_the_first_chart() {
    TestWindow window;
    window.dialogs->save_answer = QDir::temp().filePath(QStringLiteral("never.png"));
    window.app->findChild<ChartTab*>()->save_chart();
    QVERIFY(window.dialogs->save_requests.empty());
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::ChartTabTest)
#include "chart_tab_test.moc"
