// The window as it opens: every control's start state, the named styles, the layout's sizes,
// the icon, and the real program starting.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "child_process.hpp"
#include "desktop_test_main.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"
#include "leap_desktop/window_icon.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

// The view's length is passed along because a string_view need not end in a null character. The
// bytes are read as UTF-8.
QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), text.size());
}

// Searches the whole tree below `root`, not just direct children, and compares the complete text.
// The first match wins. Null means no label has that text, so callers must check before using the
// result.
QLabel* label_with_text(QWidget& root, const QString& text) {
  for (auto* label : root.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

// A button's text as shown, without the escaping of '&'.
QString shown_text(const QPushButton* button) {
  // Qt takes a single '&' in a button's text as the mark of a shortcut key and draws "&&" as one
  // '&'. A text stored as "LOAD TRADE && CALCULATE" therefore comes back as "LOAD TRADE &
  // CALCULATE".
  return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in `_data` is not a
// test itself: it fills the table of rows for the slot of the same name without the suffix. The
// tests that need a window build their own TestWindow, so a loaded ticker or a resize in one does
// not reach the next.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Reads everything before any input is sent, so these values are what the constructor and the
  // first showing of the window leave behind.
  void start_state() {
    TestWindow window;
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;

    QCOMPARE(window.app->windowTitle(), QStringLiteral("Quillmere LEAP Calculator"));
    QCOMPARE(window.app->size(), QSize(1280, 820));
    // With the fonts installed here the controls fit the smallest size the window allows.
    QCOMPARE(window.app->minimumSize(), QSize(980, 680));
    // The size hint is what the layout needs for its contents and depends on the fonts, while the
    // minimum size above is a fixed figure. If the hint grew past 980 x 680, the window could be
    // made smaller than its contents ask for.
    QVERIFY(window.app->minimumSizeHint().width() <= 980);
    QVERIFY(window.app->minimumSizeHint().height() <= 680);

    QCOMPARE(ui.ticker_entry->text(), QStringLiteral("NVDA"));
    QCOMPARE(app.price_line(), QStringLiteral("Enter a ticker to begin"));
    QCOMPARE(shown_label(ui.expiration_combo), QString());
    // `full_text()` is compared rather than `text()`, since a status line may show a shortened
    // text when its space is narrow.
    QCOMPARE(ui.selection_label->full_text(), QStringLiteral("Select a call contract above"));
    QCOMPARE(ui.contracts_entry->text(), QStringLiteral("1"));
    // In member order: the price line, Load enabled, expirations disabled, no expiration choices,
    // no table rows, Calculate disabled, the plain arrow cursor. The defaulted comparison covers
    // all the members, so a field added to WindowState is checked here too, against its default.
    QCOMPARE(window.state(), (WindowState{QStringLiteral("Enter a ticker to begin"), true, false, 0,
                                          0, false, Qt::ArrowCursor}));

    QVERIFY(app.symbol().isEmpty());
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so the price
    // must be exactly 0.0 here.
    QCOMPARE(app.current_price(), 0.0);
    QVERIFY(!app.shown_expiration());
    QVERIFY(app.calls().empty());
    QVERIFY(!app.selected_call());
    QVERIFY(!app.chart_bytes());
    QVERIFY(ui.chart_label->picture().isNull());

    QCOMPARE(ui.notebook->count(), 4);
    QCOMPARE(ui.notebook->tabText(0), QStringLiteral("Setup summary"));
    QCOMPARE(ui.notebook->tabText(1), QStringLiteral("Profit / loss chart"));
    QCOMPARE(ui.notebook->tabText(2), QStringLiteral("Analysis"));
    QCOMPARE(ui.notebook->tabText(3), QStringLiteral("Compare LEAPs"));
    QCOMPARE(ui.notebook->currentWidget(), ui.summary_tab);
    QVERIFY(ui.summary_text->toPlainText().isEmpty());
    QVERIFY(ui.summary_text->isReadOnly());
    QCOMPARE(ui.chart_status->text(),
             QStringLiteral("Calculate a contract to generate the chart."));
    QVERIFY(!ui.save_button->isEnabled());
    QVERIFY(!ui.chart_label->setup());
    // Typing a ticker and Return is the first thing to do: the entry has the keyboard.
    QCOMPARE(app.focusWidget(), static_cast<QWidget*>(ui.ticker_entry));
    QCOMPARE(shown_text(ui.calculate_button), QStringLiteral("LOAD TRADE & CALCULATE  \u2192"));
    // The inputs are open from the start, even the table and the contract count that have nothing
    // to act on yet. What is held back until there is data is the expiration list, Calculate and
    // Save.
    QVERIFY(ui.ticker_entry->isEnabled());
    QVERIFY(ui.contract_table->isEnabled());
    QVERIFY(ui.contracts_entry->isEnabled());
    QVERIFY(ui.minus_button->isEnabled());
    QVERIFY(ui.plus_button->isEnabled());
  }

  // Pins the object names, classes and nesting of the widgets. Other tests look widgets up by
  // these names, for instance "controls_scroll" and "header", so a renamed widget shows up here
  // first.
  void widgets_are_named_and_placed() {
    TestWindow window;
    struct Named {
      const char* name;
      const char* parent;  // the nearest widget around it named by us
      // As the meta-object reports it, with the namespace. A subclass without Q_OBJECT would
      // report its base class instead.
      const char* class_name;
    };
    const Named widgets[] = {
        {"header", "central", "QFrame"},
        {"title_stack", "header", "QFrame"},
        {"controls_scroll", "body", "QScrollArea"},
        {"controls", "controls_scroll", "leap_desktop::LeftColumn"},
        {"results", "body", "QFrame"},
        {"ticker_row", "controls", "QFrame"},
        {"ticker_entry", "ticker_row", "QLineEdit"},
        {"load_button", "ticker_row", "QPushButton"},
        {"price_card", "controls", "QFrame"},
        {"price_label", "price_card", "leap_desktop::StatusLine"},
        {"expiration_combo", "controls", "QComboBox"},
        {"table_frame", "controls", "QFrame"},
        {"contract_table", "table_frame", "leap_desktop::CallTable"},
        {"call_liquidity", "table_frame", "leap_desktop::CallLiquidityLine"},
        {"scroll", "contract_table", "QScrollBar"},
        {"action_card", "controls", "QFrame"},
        {"selection_label", "action_card", "leap_desktop::StatusLine"},
        {"bottom", "action_card", "QFrame"},
        {"minus_button", "bottom", "QPushButton"},
        {"contracts_entry", "bottom", "QLineEdit"},
        {"plus_button", "bottom", "QPushButton"},
        {"calculate_button", "action_card", "QPushButton"},
        {"notebook", "results", "leap_desktop::ResultsNotebook"},
        {"summary_tab", "notebook", "QFrame"},
        {"chart_tab", "notebook", "QFrame"},
        {"summary_text", "summary_tab", "QPlainTextEdit"},
        {"summary_scroll", "summary_text", "QScrollBar"},
        {"chart_actions", "chart_tab", "QFrame"},
        {"chart_status", "chart_actions", "QLabel"},
        {"save_button", "chart_actions", "QPushButton"},
        {"chart_label", "chart_tab", "leap_desktop::ProfitChartView"},
        {"footer", "central", "QLabel"},
    };
    for (const auto& expected : widgets) {
      auto* widget = window.app->findChild<QWidget*>(QString::fromLatin1(expected.name));
      QVERIFY2(widget != nullptr, expected.name);
      QCOMPARE(widget->metaObject()->className(), expected.class_name);
      QWidget* around = widget->parentWidget();
      // Qt puts helper widgets of its own between ours, such as the viewport of a scroll area or
      // the page stack of a tab widget, with names starting in "qt_" or none at all. Skipping them
      // makes "controls" report "controls_scroll" as its parent although the viewport lies between
      // the two.
      while (around != nullptr && (around->objectName().isEmpty() ||
                                   around->objectName().startsWith(QStringLiteral("qt_")))) {
        around = around->parentWidget();
      }
      // Null here means the walk passed the top-level window without meeting a named widget. The
      // check must come before the name is read below.
      QVERIFY2(around != nullptr, expected.name);
      QCOMPARE(around->objectName(), QString::fromLatin1(expected.parent));
    }

    QCOMPARE(window.ui->notebook->indexOf(window.ui->summary_tab), 0);
    QCOMPARE(window.ui->notebook->indexOf(window.ui->chart_tab), 1);

    const auto* table = window.ui->contract_table;
    // Checked first because the loops below index columns 0 to 3 in the model and in the lists.
    QCOMPARE(table->model()->columnCount(), 4);
    const QStringList headings = {"Strike", "Premium", "Bid / Ask", "IV"};
    const QStringList ids = {"strike", "premium", "bidask", "iv"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(table->model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
      // The id is kept under a role of its own, apart from the heading on show: the column headed
      // "Bid / Ask" has the id "bidask". Rewording a heading need not change the id.
      QCOMPARE(table->model()->headerData(i, Qt::Horizontal, COLUMN_ID_ROLE).toString(), ids[i]);
    }
    QVERIFY(!table->rootIsDecorated());
    QCOMPARE(table->verticalScrollBar()->objectName(), QStringLiteral("scroll"));
    QCOMPARE(window.ui->summary_text->verticalScrollBar()->objectName(),
             QStringLiteral("summary_scroll"));

    // At the opening size more than four rows of 25 pixels below the headings.
    QVERIFY(table->viewport()->height() > 4 * 25);
    // Initial widths, each column with an equal share of what the table has over their sum.
    const int base[] = {72, 82, 105, 58};
    // The first column tells how much each column was widened, and the others are measured against
    // it. With 20 spare pixels the base widths 72, 82, 105 and 58 become 77, 87, 110 and 63, an
    // extra of 5. The one pixel of tolerance below absorbs the rounding when the spare width does
    // not divide by four.
    const int extra = table->header()->sectionSize(0) - base[0];
    QVERIFY(extra >= 0);
    for (int i = 1; i < 4; ++i)
      QVERIFY(std::abs(table->header()->sectionSize(i) - base[i] - extra) <= 1);
    // Every column shows whole at the controls column's natural width.
    QVERIFY(table->header()->length() <= table->viewport()->width());
  }

  void texts_and_styles() {
    TestWindow window;
    struct Styled {
      QString text;
      const char* style;
      int point_size;
      bool bold;
    };
    // Labels are found by these very texts, so a reworded label fails as not found, not as wrongly
    // styled. The brand comes from its constant, and its wording is checked separately below.
    const Styled labels[] = {
        {QStringLiteral("Quillmere LEAP Calculator"), "Title", 20, true},
        {QStringLiteral("LONG CALL STRATEGY LAB  \u2022  LIVE OPTIONS DATA"), "Subtitle", 9, false},
        {text_of(BRAND), "Brand", 10, true},
        {QStringLiteral("01  FIND AN UNDERLYING"), "Section", 11, true},
        {QStringLiteral("Load live stock and options data"), "Hint", 9, false},
        {QStringLiteral("Enter a ticker to begin"), "Price", 13, true},
        {QStringLiteral("02  CHOOSE EXPIRATION"), "Section", 11, true},
        {QStringLiteral("Includes LEAPs plus five nearer reference dates"), "Hint", 9, false},
        {QStringLiteral("03  SELECT CALL CONTRACT"), "Section", 11, true},
        {QStringLiteral("Live midpoint, bid/ask, and implied volatility"), "Hint", 9, false},
        {QStringLiteral("Select a call contract above"), "Action", 10, true},
        {QStringLiteral("CONTRACTS (1\u2013500)"), "Action", 10, true},
        {QStringLiteral("Calculate a contract to generate the chart."), "Muted", 9, false},
        {QStringLiteral("Educational only. Not a trade recommendation. Estimates can differ from "
                        "actual option prices."),
         "Footer", 9, false},
    };
    for (const auto& expected : labels) {
      QLabel* label = label_with_text(*window.app, expected.text);
      QVERIFY2(label != nullptr, qPrintable(expected.text));
      // A property that was not set reads as an empty string, so a label without a style fails
      // here instead of passing unnoticed. The font is compared as well, because the property
      // alone does not show that the style took effect.
      QCOMPARE(label->property("leapStyle").toString(), QString::fromLatin1(expected.style));
      QCOMPARE(label->font().pointSize(), expected.point_size);
      QCOMPARE(label->font().bold(), expected.bold);
    }
    QVERIFY(text_of(BRAND).startsWith(QStringLiteral("Built by ")));
    // "Built by " is nine characters long, so a longer text means that a name follows it.
    QVERIFY(text_of(BRAND).size() > 9);

    const Controls& ui = *window.ui;
    struct StyledWidget {
      QWidget* widget;
      const char* style;
      int point_size;
      bool bold;
    };
    // These widgets are reached through the window's controls instead of by text, since the
    // entries and the combo have no fixed caption to search for.
    const StyledWidget widgets[] = {
        {ui.load_button, "Accent", 10, true},      {ui.calculate_button, "Accent", 10, true},
        {ui.minus_button, "Secondary", 9, false},  {ui.plus_button, "Secondary", 9, false},
        {ui.save_button, "Secondary", 9, false},   {ui.ticker_entry, "Modern", 12, true},
        {ui.contracts_entry, "Modern", 11, false}, {ui.expiration_combo, "Modern", 10, false},
    };
    for (const auto& expected : widgets) {
      QCOMPARE(expected.widget->property("leapStyle").toString(),
               QString::fromLatin1(expected.style));
      QCOMPARE(expected.widget->font().pointSize(), expected.point_size);
      QCOMPARE(expected.widget->font().bold(), expected.bold);
    }
    QCOMPARE(ui.contract_table->font().pointSize(), 9);
    QCOMPARE(ui.contract_table->header()->font().pointSize(), 9);
    QVERIFY(ui.contract_table->header()->font().bold());
    QCOMPARE(ui.summary_text->font().pointSize(), 10);
    // Masking with AlignHCenter leaves out the vertical flags, so AlignCenter passes as well as
    // AlignHCenter.
    QCOMPARE(ui.footer->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(ui.contracts_entry->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The button shows the minus sign U+2212, not the hyphen of the keyboard.
    QCOMPARE(shown_text(ui.minus_button), QStringLiteral("\u2212"));
    QCOMPARE(shown_text(ui.plus_button), QStringLiteral("+"));

    // The window's own background; a plain frame shows it through.
    const QImage shot = window.app->grab().toImage();
    const auto* header = window.app->findChild<QWidget*>(QStringLiteral("header"));
    // The picture covers the whole window, so the point is mapped from the header's coordinates to
    // the window's before its pixel is read.
    const QPoint in_header_gap = header->mapTo(window.app.get(), QPoint(4, 4));
    QCOMPARE(shot.pixelColor(in_header_gap), QColor(0xf0, 0xf0, 0xf0));
  }

  // Extra width goes to the results column; the controls column keeps the width its contents
  // ask for, 455 pixels at least (the card and its 9-pixel gap to the results).
  void results_column_takes_the_spare_width() {
    TestWindow window;
    QWidget* scroll = window.app->findChild<QWidget*>(QStringLiteral("controls_scroll"));
    // Measured anew at each call, because the width is compared before and after a resize. With
    // the 9-pixel gap added, the lower bound of 455 means the scroll area itself is at least 446
    // wide.
    auto controls_column = [&] { return scroll->width() + 9; };
    window.app->resize(window.app->minimumSize());
    // A resize may take effect only once events are processed, so the size is polled before
    // anything is measured.
    QTRY_COMPARE(window.app->size(), window.app->minimumSize());
    const int narrow_controls = controls_column();
    const int narrow_results = window.ui->results->width();
    QVERIFY(narrow_controls >= 455);
    // Nothing in the controls is squeezed at the smallest size; the table gives up rows first.
    QVERIFY(window.ui->contract_table->viewport()->height() >= 2 * 25);
    // The columns' initial widths, 317 pixels together. A shorter header would mean that a column
    // fell below its initial width.
    const int initial_widths = 72 + 82 + 105 + 58;
    QVERIFY(window.ui->contract_table->header()->length() >= initial_widths);
    // The casts give the list one element type, which a braced list in a range-based for needs.
    for (QWidget* widget : {static_cast<QWidget*>(window.ui->calculate_button),
                            static_cast<QWidget*>(window.ui->contracts_entry),
                            static_cast<QWidget*>(window.ui->expiration_combo),
                            static_cast<QWidget*>(window.ui->footer)}) {
      QVERIFY2(widget->height() >= widget->minimumSizeHint().height(),
               qPrintable(widget->objectName()));
    }

    window.app->resize(1600, 900);
    QTRY_COMPARE(window.app->width(), 1600);
    QCOMPARE(controls_column(), narrow_controls);
    // The window grew from 980 to 1600 pixels, and all 620 of them must arrive in the results
    // column.
    QCOMPARE(window.ui->results->width(), narrow_results + 620);
  }

  // The price and selection lines never move the layout: not a long symbol, not a chain that
  // takes its time, at the smallest size or the opening one.
  void layout_stays_during_a_chain_load_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(980, 680);
    QTest::newRow("opening size") << QSize(1280, 820);
  }
  // Runs once for each size row. The chain request is held back so that the window can be measured
  // in the middle of a load, then let go and measured again.
  void layout_stays_during_a_chain_load() {
    QFETCH(QSize, size);
    TestWindow window;
    // Twenty-six letters make the price line longer than its label, which is the case that could
    // push the layout about.
    const QString symbol = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    window.market->set_symbol(symbol.toStdString(),
                              stock(1234.56, {300}, {call_row(1250, 100, 101, 0.5)}));
    window.app->resize(size);
    QTRY_COMPARE(window.app->size(), size);
    // The notebook's place and size in the window stand for the whole layout: a controls column
    // that widened would shift or narrow it.
    auto geometry = [&window] {
      QWidget* notebook = window.ui->notebook;
      return QRect(notebook->mapTo(window.app.get(), QPoint(0, 0)), notebook->size());
    };
    const QRect before = geometry();

    // Must come before the load, or the requests would be answered at once and there would be no
    // waiting state to look at.
    window.market->hold();
    // One job is allowed to remain. With the default of none, this would wait for a job that
    // cannot finish while the market is held.
    window.load(symbol, 1);
    QTRY_COMPARE(window.market->waiting(), 1);
    window.market->release(2);  // the price and the expirations; the chain then waits
    QTRY_VERIFY(window.state().price_line.startsWith("Loading $" + symbol + " call chain"));
    QCOMPARE(geometry(), before);
    QVERIFY(window.ui->price_label->text().contains(QStringLiteral("\u2026")));
    QVERIFY(window.ui->price_label->text().size() < window.app->price_line().size());
    QCOMPARE(window.ui->price_label->toolTip(), window.app->price_line());

    window.market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.state().table_rows, 1);
    // Measured again after the loading text has given way to the result, because that change of
    // text could move the layout too.
    QCOMPARE(geometry(), before);
  }

  // A load that waits says for how long, on the same line, once it passes a few seconds.
  void waited_seconds_show_on_the_price_line() {
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {300}, {call_row(150, 10, 11, 0.4)}));
    window.market->hold();
    const QRect before = window.ui->price_label->geometry();
    // The entry already holds "NVDA", so Return alone starts the load. TestWindow::load() with its
    // default would wait for the held job to complete.
    QTest::keyClick(window.ui->ticker_entry, Qt::Key_Return);
    QCOMPARE(window.app->price_line(), QStringLiteral("Loading $NVDA expirations\u2026"));
    // The text is due after three seconds. The timeout is set to six because the default of five
    // leaves less room on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(window.app->price_line(),
                              QStringLiteral("Loading $NVDA expirations\u2026 (3 s)"), 6000);
    QCOMPARE(window.ui->price_label->geometry(), before);

    // The held request is let go and its job waited for before the window is destroyed, and the
    // line must drop its count of seconds for the price.
    window.market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.app->price_line(), QStringLiteral("$NVDA current price: $150.00"));
  }

  // Clicks all three controls that start disabled. The counts at the end also show that opening
  // the window sends no request to the market by itself.
  void pressing_disabled_controls_does_nothing() {
    TestWindow window;
    QTest::mouseClick(window.ui->calculate_button, Qt::LeftButton);
    QTest::mouseClick(window.ui->save_button, Qt::LeftButton);
    QTest::mouseClick(window.ui->expiration_combo, Qt::LeftButton);
    QVERIFY(window.dialogs->errors.empty());
    QVERIFY(window.dialogs->save_requests.empty());
    QCOMPARE(window.app->jobs_in_flight(), 0);
    QCOMPARE(window.market->requests(), 0);
  }

  void control_a_selects_the_whole_count() {
    TestWindow window;
    window.ui->contracts_entry->setText(QStringLiteral("125"));
    window.ui->contracts_entry->setFocus();
    // Puts the cursor after the first digit with nothing selected, so the selection found below
    // can come only from the key press. The text is compared too, to show that the key was not
    // typed into the entry.
    window.ui->contracts_entry->setCursorPosition(1);
    QTest::keyClick(window.ui->contracts_entry, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.ui->contracts_entry->selectedText(), QStringLiteral("125"));
    QCOMPARE(window.ui->contracts_entry->text(), QStringLiteral("125"));
  }

  void icon_built_in_when_no_file_is_beside_the_program() {
    // No icon file is put beside the test programs: the window shows the built-in 400 x 400 one.
    TestWindow window;
    // A precondition of the test: with a file there, the sizes below would say nothing about the
    // built-in icon.
    QVERIFY(!QFileInfo::exists(
        QDir(QApplication::applicationDirPath()).filePath(QString::fromLatin1(ICON_FILE_NAME))));
    QCOMPARE(window.app->windowIcon().availableSizes(), QList<QSize>{QSize(400, 400)});
    QCOMPARE(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(400, 400)});
  }

  // A file beside the program, or in share/leap/ beside its bin/ when installed, wins over the
  // built-in icon; one that is not a picture is passed over. Each picture here has a size of its
  // own, so the size tells which one was taken.
  void icon_file_wins_over_the_built_in_one() {
    // The steps build on one another: no file, the installed one, a broken one beside the program,
    // a good one in its place, then none again. The expected sizes are 400, 48, 48, 32 and 400.
    const QString name = QString::fromLatin1(ICON_FILE_NAME);
    QTemporaryDir root;
    const QDir prefix(root.path());
    QVERIFY(prefix.mkpath(QStringLiteral("bin")) && prefix.mkpath(QStringLiteral("share/leap")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // Loads the icon afresh at each call, so it sees the files as they are at that moment. An
    // empty list stands for no icon at all, which differs from every size expected here.
    auto sizes = [&] {
      const auto icon = load_window_icon(bin);
      return icon ? icon->availableSizes() : QList<QSize>{};
    };
    QCOMPARE(sizes(), QList<QSize>{QSize(400, 400)});

    QImage installed(48, 48, QImage::Format_RGB32);
    installed.fill(Qt::darkGreen);
    QVERIFY(installed.save(prefix.filePath(QStringLiteral("share/leap/") + name), "PNG"));
    QCOMPARE(sizes(), QList<QSize>{QSize(48, 48)});

    QFile broken(QDir(bin).filePath(name));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closing writes out what the file object still buffers, so the loader finds the bad bytes and
    // not an empty file.
    broken.close();
    // The broken file is skipped on its own: the search goes on to the installed picture and does
    // not drop straight to the built-in one.
    QCOMPARE(sizes(), QList<QSize>{QSize(48, 48)});

    QImage beside(32, 32, QImage::Format_RGB32);
    beside.fill(Qt::darkBlue);
    // Overwrites the broken file under the same name. The installed picture is still there, so 32
    // x 32 shows which place comes first.
    QVERIFY(beside.save(QDir(bin).filePath(name), "PNG"));
    QCOMPARE(sizes(), QList<QSize>{QSize(32, 32)});

    QVERIFY(QFile::remove(prefix.filePath(QStringLiteral("share/leap/") + name)));
    QVERIFY(QFile::remove(QDir(bin).filePath(name)));
    // With both files gone the built-in icon is back, so no earlier picture is kept between loads.
    QCOMPARE(sizes(), QList<QSize>{QSize(400, 400)});
  }

  // The real program opens its window and keeps running until it is closed.
  void program_starts() {
    leap::testing::RunningProgram program({LEAP_DESKTOP_BINARY, {}, {}},
                                          leap::testing::RunningProgram::Options{
                                              .reads_first_line = false, .stderr_to_parent = true});
    // No exit status after a second and a half means the program is still running. One that failed
    // while starting would have ended and given a value.
    QVERIFY(!program.wait_for_exit(std::chrono::milliseconds(1500)).has_value());
    program.kill();
    // Unlike the test programs, the real program has the icon file in its own folder.
    QVERIFY(QFile::exists(QDir(QFileInfo(QStringLiteral(LEAP_DESKTOP_BINARY)).path())
                              .filePath(QString::fromLatin1(ICON_FILE_NAME))));
  }
};

}  // namespace leap_desktop::testing

// Names the class that this test program runs. The moc output is included after it because a
// Q_OBJECT class defined in a source file needs its generated code compiled in the same file.
LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::WindowTest)
#include "window_test.moc"
