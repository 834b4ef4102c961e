// The window's room at its smallest, opening and full-screen sizes: the Analysis tab shows every
// figure whole, the call table grows with the height, the calculate button stays in sight.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "desktop_test_main.hpp"
#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/call_table.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

// Forty calls of 5 dollars apart around a $140.25 stock, with open interest in the thousands:
// long figures on the Analysis tab and more calls than any window shows at once.
leap::testing::FakeSymbol wide_chain_stock() {
  std::vector<leap::ChainRow> chain;
  for (int i = 0; i < 40; ++i) {
    const double strike = 60.0 + 5.0 * i;
    const double mid = std::max(0.5, 82.0 - 2.1 * i);
    leap::ChainRow row = call_row(strike, mid - 0.4, mid + 0.4, 0.48);
    row.open_interest = 4'000 + 37 * i;
    row.volume = 160 + i;
    chain.push_back(row);
  }
  return stock(140.25, {276}, chain);
}

void resize_to(TestWindow& window, QSize size) {
  window.app->resize(size);
  QTRY_COMPARE(window.app->size(), size);
  QCoreApplication::processEvents();
}

// Loads the stock, takes the call the window selects and calculates two contracts.
void calculate(TestWindow& window) {
  window.load(QStringLiteral("NVDA"));
  window.ui->contracts_entry->setText(QStringLiteral("2"));
  QTest::mouseClick(window.ui->calculate_button, Qt::LeftButton);
  QVERIFY(window.wait_for_jobs());
}

// Why `label` does not show its whole text where it is, or empty when it does: too narrow for
// a line it cannot wrap, too low for the lines it wraps to, or outside its parent.
QString cut_of(const QLabel& label) {
  const QFontMetrics metrics = label.fontMetrics();
  const int width = label.contentsRect().width();
  const QString text = label.text();
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (!label.wordWrap()) {
    const int needed =
        rich ? label.sizeHint().width() - 2 * label.margin() : metrics.horizontalAdvance(text);
    if (needed > width) return QStringLiteral("needs %1 px, shows %2").arg(needed).arg(width);
  } else {
    if (label.heightForWidth(label.width()) > label.height()) {
      return QStringLiteral("needs %1 px high, shows %2")
          .arg(label.heightForWidth(label.width()))
          .arg(label.height());
    }
    if (!rich) {
      for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")))) {
        if (metrics.horizontalAdvance(word) > width) return "the word \"" + word + "\" is cut";
      }
    }
  }
  const QWidget* parent = label.parentWidget();
  if (parent != nullptr && !parent->rect().contains(label.geometry())) {
    return QStringLiteral("outside its parent");
  }
  return {};
}

}  // namespace

class WindowRoomTest : public QObject {
  Q_OBJECT

 private slots:
  void analysis_shows_every_figure_whole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(980, 680);
    QTest::newRow("opening size") << QSize(1280, 820);
  }
  void analysis_shows_every_figure_whole() {
    QFETCH(QSize, size);
    TestWindow window;
    window.market->set_symbol("NVDA", wide_chain_stock());
    calculate(window);
    auto* panel = window.app->findChild<AnalysisPanel*>();
    QVERIFY(panel != nullptr);
    QTabWidget* notebook = window.ui->notebook;
    for (int tab = 0; tab < notebook->count(); ++tab) {
      if (notebook->tabText(tab) == QStringLiteral("Analysis")) notebook->setCurrentIndex(tab);
    }
    resize_to(window, size);
    QVERIFY(panel->isVisible());
    // The $140 call, 48.00 / 48.80, two contracts: 200 x 48.80 at the ask, 80 over the midpoint.
    QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("analysis_cost_at_ask"))->text(),
             QStringLiteral("$9,760.00, +$80.00 over the midpoint"));

    auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("analysis_scroll"));
    QWidget* viewport = scroll->viewport();
    int checked = 0;
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(panel) || label->text().isEmpty()) continue;
      const QString name = label->objectName().isEmpty() ? label->text() : label->objectName();
      const QString cut = cut_of(*label);
      QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut));
      // Nothing runs off the right edge; what lies below the fold has a scroll bar to reach it.
      const QRect shown(label->mapTo(viewport, QPoint(0, 0)), label->size());
      QVERIFY2(shown.right() < viewport->width(), qPrintable(name));
      if (shown.bottom() >= viewport->height()) {
        QVERIFY2(scroll->verticalScrollBar()->isVisible(), qPrintable(name));
      }
      ++checked;
    }
    // The five group headings, every caption and value row, the title and assumptions.
    QVERIFY2(checked > 60, qPrintable(QString::number(checked)));
  }

  // The table shows whole rows at the smallest size and more of them on a taller window.
  void call_table_grows_with_the_window() {
    TestWindow window;
    window.market->set_symbol("NVDA", wide_chain_stock());
    window.load(QStringLiteral("NVDA"));
    const auto rows_shown = [&] {
      return window.ui->contract_table->viewport()->height() / CALL_ROW_HEIGHT;
    };
    resize_to(window, QSize(980, 680));
    const int smallest = rows_shown();
    QVERIFY2(smallest >= 2, qPrintable(QString::number(smallest)));
    resize_to(window, QSize(1920, 1080));
    const int large = rows_shown();
    // 400 pixels more height, nearly all of it the table's.
    QVERIFY2(large >= smallest + 12, qPrintable(QString::number(large)));
    resize_to(window, QSize(1280, 820));
    QVERIFY(rows_shown() > smallest && rows_shown() < large);
  }

  // With the line of a closed market above the table, the button is still all in sight.
  void calculate_button_in_sight_with_the_market_line_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(980, 680);
    QTest::newRow("opening size") << QSize(1280, 820);
  }
  void calculate_button_in_sight_with_the_market_line() {
    QFETCH(QSize, size);
    TestWindow window;
    auto symbol = wide_chain_stock();
    symbol.market_state = "CLOSED";
    window.market->set_symbol("NVDA", symbol);
    window.load(QStringLiteral("NVDA"));
    resize_to(window, size);
    const auto* line = window.app->findChild<QLabel*>(QStringLiteral("market_line"));
    QVERIFY(line->isVisible());
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());

    auto* scroll = window.app->findChild<QScrollArea*>(QStringLiteral("controls_scroll"));
    QPushButton* button = window.ui->calculate_button;
    const QRect in_view(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
    QVERIFY2(scroll->viewport()->rect().contains(in_view),
             qPrintable(QStringLiteral("button at y %1-%2, view %3 high")
                            .arg(in_view.top())
                            .arg(in_view.bottom())
                            .arg(scroll->viewport()->height())));
    const QRect in_window(button->mapTo(window.app.get(), QPoint(0, 0)), button->size());
    QVERIFY(window.app->rect().contains(in_window));
    QVERIFY(button->height() >= button->minimumSizeHint().height());
    QVERIFY(window.ui->contract_table->viewport()->height() >=
            CALL_ROWS_AT_LEAST * CALL_ROW_HEIGHT);
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::WindowRoomTest)
#include "window_room_test.moc"
