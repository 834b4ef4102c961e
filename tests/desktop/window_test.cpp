// The window as it opens: every control's start state, the named styles, the layout's sizes,
// the icon, and the real program starting.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "leap_desktop/constants.hpp"
#include "leap_desktop/window_icon.hpp"
#include "test_suites.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), text.size());
}

QLabel* label_with_text(QWidget& root, const QString& text) {
  for (auto* label : root.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

// A button's text as shown, without the escaping of '&'.
QString shown_text(const QPushButton* button) {
  return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void start_state() {
    TestWindow window;
    LeapDesktopApp& app = *window.app;

    QCOMPARE(window.root.windowTitle(), QStringLiteral("Quillmere LEAP Calculator"));
    QCOMPARE(window.root.size(), QSize(1280, 820));
    // 980 x 680, or what the controls need where the fonts are larger.
    QVERIFY(window.root.minimumWidth() >= 980);
    QVERIFY(window.root.minimumHeight() >= 680);

    QCOMPARE(app.ticker_var.get(), QStringLiteral("NVDA"));
    QCOMPARE(app.price_var.get(), QStringLiteral("Enter a ticker to begin"));
    QCOMPARE(app.expiration_var.get(), QString());
    QCOMPARE(app.selection_var.get(), QStringLiteral("Select a call contract above"));
    QCOMPARE(app.contracts_var.get(), QStringLiteral("1"));
    QCOMPARE(window.state(), (WindowState{QStringLiteral("Enter a ticker to begin"), true, false, 0,
                                          0, false, Qt::ArrowCursor}));

    QVERIFY(app.symbol.isEmpty());
    QCOMPARE(app.current_price, 0.0);
    QVERIFY(app.expiration_map.empty());
    QVERIFY(app.calls.empty());
    QVERIFY(!app.selected_call);
    QVERIFY(!app.chart_bytes);
    QVERIFY(!app.chart_photo);

    QCOMPARE(app.notebook->count(), 2);
    QCOMPARE(app.notebook->tabText(0), QStringLiteral("Setup summary"));
    QCOMPARE(app.notebook->tabText(1), QStringLiteral("Profit / loss chart"));
    QCOMPARE(app.notebook->currentWidget(), app.summary_tab);
    QVERIFY(app.summary_text->toPlainText().isEmpty());
    QVERIFY(app.summary_text->isReadOnly());
    QCOMPARE(app.chart_status->text(),
             QStringLiteral("Calculate a contract to generate the chart."));
    QVERIFY(!app.save_button->isEnabled());
    QVERIFY(app.chart_label->pixmap().isNull());
    QVERIFY(app.chart_label->text().isEmpty());
    QCOMPARE(shown_text(app.calculate_button), QStringLiteral("LOAD TRADE & CALCULATE  \u2192"));
    QVERIFY(app.ticker_entry->isEnabled());
    QVERIFY(app.contract_table->isEnabled());
    QVERIFY(app.contracts_entry->isEnabled());
    QVERIFY(app.minus_button->isEnabled());
    QVERIFY(app.plus_button->isEnabled());
  }

  void widgets_are_named_and_placed() {
    TestWindow window;
    struct Named {
      const char* name;
      const char* parent;  // the nearest widget around it named by us
      const char* class_name;
    };
    const Named widgets[] = {
        {"header", "central", "QFrame"},
        {"title_stack", "header", "QFrame"},
        {"controls", "body", "QFrame"},
        {"results", "body", "QFrame"},
        {"ticker_row", "controls", "QFrame"},
        {"ticker_entry", "ticker_row", "QLineEdit"},
        {"load_button", "ticker_row", "QPushButton"},
        {"price_card", "controls", "QFrame"},
        {"expiration_combo", "controls", "QComboBox"},
        {"table_frame", "controls", "QFrame"},
        {"contract_table", "table_frame", "QTreeWidget"},
        {"scroll", "contract_table", "QScrollBar"},
        {"action_card", "controls", "QFrame"},
        {"bottom", "action_card", "QFrame"},
        {"minus_button", "bottom", "QPushButton"},
        {"contracts_entry", "bottom", "QLineEdit"},
        {"plus_button", "bottom", "QPushButton"},
        {"calculate_button", "action_card", "QPushButton"},
        {"notebook", "results", "QTabWidget"},
        {"summary_tab", "notebook", "QFrame"},
        {"chart_tab", "notebook", "QFrame"},
        {"summary_text", "summary_tab", "QPlainTextEdit"},
        {"summary_scroll", "summary_text", "QScrollBar"},
        {"chart_actions", "chart_tab", "QFrame"},
        {"chart_status", "chart_actions", "QLabel"},
        {"save_button", "chart_actions", "QPushButton"},
        {"chart_label", "chart_tab", "QLabel"},
        {"footer", "central", "QLabel"},
    };
    for (const auto& expected : widgets) {
      auto* widget = window.root.findChild<QWidget*>(QString::fromLatin1(expected.name));
      QVERIFY2(widget != nullptr, expected.name);
      QCOMPARE(widget->metaObject()->className(), expected.class_name);
      QWidget* around = widget->parentWidget();
      while (around != nullptr && (around->objectName().isEmpty() ||
                                   around->objectName().startsWith(QStringLiteral("qt_")))) {
        around = around->parentWidget();
      }
      QVERIFY2(around != nullptr, expected.name);
      QCOMPARE(around->objectName(), QString::fromLatin1(expected.parent));
    }

    QCOMPARE(window.app->notebook->indexOf(window.app->summary_tab), 0);
    QCOMPARE(window.app->notebook->indexOf(window.app->chart_tab), 1);

    const auto* table = window.app->contract_table;
    QCOMPARE(table->columnCount(), 4);
    const QStringList headings = {"Strike", "Premium", "Bid / Ask", "IV"};
    const QStringList ids = {"strike", "premium", "bidask", "iv"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(table->headerItem()->text(i), headings[i]);
      QCOMPARE(table->headerItem()->data(i, Qt::UserRole).toString(), ids[i]);
    }
    QVERIFY(!table->rootIsDecorated());
    QCOMPARE(table->verticalScrollBar(), window.app->scroll);
    QCOMPARE(window.app->summary_text->verticalScrollBar(), window.app->summary_scroll);

    // Four rows of 25 pixels below the headings.
    QCOMPARE(table->viewport()->height(), 4 * 25);
    // Initial widths, each column with an equal share of what the table has over their sum.
    const int base[] = {72, 82, 105, 58};
    const int extra = table->header()->sectionSize(0) - base[0];
    QVERIFY(extra >= 0);
    for (int i = 1; i < 4; ++i)
      QVERIFY(std::abs(table->header()->sectionSize(i) - base[i] - extra) <= 1);
  }

  void texts_and_styles() {
    TestWindow window;
    struct Styled {
      QString text;
      const char* style;
      int point_size;
      bool bold;
    };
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
      QLabel* label = label_with_text(window.root, expected.text);
      QVERIFY2(label != nullptr, qPrintable(expected.text));
      QCOMPARE(label->property("leapStyle").toString(), QString::fromLatin1(expected.style));
      QCOMPARE(label->font().pointSize(), expected.point_size);
      QCOMPARE(label->font().bold(), expected.bold);
    }
    QVERIFY(text_of(BRAND).startsWith(QStringLiteral("Built by ")));
    QVERIFY(text_of(BRAND).size() > 9);

    const auto& app = *window.app;
    struct StyledWidget {
      QWidget* widget;
      const char* style;
      int point_size;
      bool bold;
    };
    const StyledWidget widgets[] = {
        {app.load_button, "Accent", 10, true},      {app.calculate_button, "Accent", 10, true},
        {app.minus_button, "Secondary", 9, false},  {app.plus_button, "Secondary", 9, false},
        {app.save_button, "Secondary", 9, false},   {app.ticker_entry, "Modern", 12, true},
        {app.contracts_entry, "Modern", 11, false}, {app.expiration_combo, "Modern", 10, false},
    };
    for (const auto& expected : widgets) {
      QCOMPARE(expected.widget->property("leapStyle").toString(),
               QString::fromLatin1(expected.style));
      QCOMPARE(expected.widget->font().pointSize(), expected.point_size);
      QCOMPARE(expected.widget->font().bold(), expected.bold);
    }
    QCOMPARE(app.contract_table->font().pointSize(), 9);
    QCOMPARE(app.contract_table->header()->font().pointSize(), 9);
    QVERIFY(app.contract_table->header()->font().bold());
    QCOMPARE(app.summary_text->font().pointSize(), 10);
    QCOMPARE(app.footer->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(app.contracts_entry->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(shown_text(app.minus_button), QStringLiteral("\u2212"));
    QCOMPARE(shown_text(app.plus_button), QStringLiteral("+"));

    // The window's own background; a plain frame shows it through.
    const QImage shot = window.root.grab().toImage();
    const QPoint in_header_gap = app.header->mapTo(&window.root, QPoint(4, 4));
    QCOMPARE(shot.pixelColor(in_header_gap), QColor(0xf0, 0xf0, 0xf0));
  }

  // Extra width goes to the results column; the controls column keeps at least 455 pixels
  // (the card and its 9-pixel gap to the results).
  void results_column_takes_the_spare_width() {
    TestWindow window;
    auto controls_column = [&] { return window.app->controls->width() + 9; };
    window.root.resize(window.root.minimumSize());
    QTRY_COMPARE(window.root.size(), window.root.minimumSize());
    const int narrow_controls = controls_column();
    const int narrow_results = window.app->results->width();
    QVERIFY(narrow_controls >= 455);
    // Nothing in the controls is squeezed at the smallest size.
    QCOMPARE(window.app->contract_table->viewport()->height(), 4 * 25);
    for (QWidget* widget : {static_cast<QWidget*>(window.app->calculate_button),
                            static_cast<QWidget*>(window.app->contracts_entry),
                            static_cast<QWidget*>(window.app->expiration_combo),
                            static_cast<QWidget*>(window.app->footer)}) {
      QVERIFY2(widget->height() >= widget->minimumSizeHint().height(),
               qPrintable(widget->objectName()));
    }

    window.root.resize(1600, 900);
    QTRY_COMPARE(window.root.width(), 1600);
    QCOMPARE(controls_column(), narrow_controls);
    QCOMPARE(window.app->results->width(), narrow_results + 620);
  }

  void pressing_disabled_controls_does_nothing() {
    TestWindow window;
    QTest::mouseClick(window.app->calculate_button, Qt::LeftButton);
    QTest::mouseClick(window.app->save_button, Qt::LeftButton);
    QTest::mouseClick(window.app->expiration_combo, Qt::LeftButton);
    QVERIFY(window.dialogs->errors.empty());
    QVERIFY(window.dialogs->save_requests.empty());
    QCOMPARE(window.app->jobs_in_flight(), 0);
    QCOMPARE(window.market->requests(), 0);
  }

  void control_a_selects_the_whole_count() {
    TestWindow window;
    window.app->contracts_var.set(QStringLiteral("125"));
    window.app->contracts_entry->setFocus();
    window.app->contracts_entry->setCursorPosition(1);
    QTest::keyClick(window.app->contracts_entry, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.app->contracts_entry->selectedText(), QStringLiteral("125"));
    QCOMPARE(window.app->contracts_var.get(), QStringLiteral("125"));
  }

  void icon_from_the_program_folder() {
    // The build puts the icon beside this test program too.
    TestWindow window;
    QVERIFY(window.app->_icon_reference.has_value());
    QVERIFY(!window.root.windowIcon().isNull());
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(window.app->_icon_reference->pixmap(400).size(), QSize(400, 400));
  }

  void icon_missing_or_unreadable() {
    QTemporaryDir folder;
    QVERIFY(!load_window_icon(folder.path()).has_value());

    QFile broken(QDir(folder.path()).filePath(QString::fromLatin1(ICON_FILE_NAME)));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    QVERIFY(!load_window_icon(folder.path()).has_value());
  }

  // Installed, the program is in bin/ and its icon in share/leap/.
  void icon_of_an_installed_program() {
    QTemporaryDir root;
    const QDir prefix(root.path());
    QVERIFY(prefix.mkpath(QStringLiteral("bin")) && prefix.mkpath(QStringLiteral("share/leap")));
    const QString name = QString::fromLatin1(ICON_FILE_NAME);
    QVERIFY(QFile::copy(QDir(QApplication::applicationDirPath()).filePath(name),
                        prefix.filePath(QStringLiteral("share/leap/") + name)));
    const auto icon = load_window_icon(prefix.filePath(QStringLiteral("bin")));
    QVERIFY(icon.has_value());
    QCOMPARE(icon->pixmap(400).size(), QSize(400, 400));
  }

  // The real program opens its window and keeps running until it is closed.
  void program_starts() {
    QProcess program;
    program.setProgram(QStringLiteral(LEAP_DESKTOP_BINARY));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    QVERIFY(program.waitForStarted());
    QVERIFY(!program.waitForFinished(1500));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
    QVERIFY(QFile::exists(QDir(QFileInfo(QStringLiteral(LEAP_DESKTOP_BINARY)).path())
                              .filePath(QString::fromLatin1(ICON_FILE_NAME))));
  }
};

std::vector<std::unique_ptr<QObject>> make_window_suites() {
  std::vector<std::unique_ptr<QObject>> suites;
  suites.push_back(std::make_unique<WindowTest>());
  return suites;
}

}  // namespace leap_desktop::testing

#include "window_test.moc"
