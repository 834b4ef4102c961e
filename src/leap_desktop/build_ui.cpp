/*
 * Builds the main window's widgets and connects them to the app's methods. _build_ui works down
 * the window: header, separator, a body with controls on the left and results on the right, then
 * the footer. pack adds widgets in call order and turns a Placement into Qt spacing, margins,
 * stretch and alignment. Widgets needed later are kept as members, and TextVariable members stand
 * for the texts of some of them. Once all widgets exist, the starting texts are set, and
 * _wire_events runs last.
 */
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>

#include "leap_desktop/call_table.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/event_hook.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/styles.hpp"

namespace leap_desktop {
namespace {

// Outer space on the two sides of a widget along one direction.
struct Space {
  int before = 0;
  int after = 0;
};

// The directions in which a widget is stretched over its slot: x is horizontal and y is vertical.
enum class Fill { none, x, y, both };

// Where a widget goes in its container's box: stretched across its slot or not (fill), given a
// share of the spare space (expand), aligned when not stretched (anchor), and its outer space.
struct Placement {
  Fill fill = Fill::none;
  bool expand = false;
  Qt::Alignment anchor = Qt::AlignHCenter;
  Space padx;
  Space pady;

  // Each of these setters changes the object and returns it, so a placement can be written in one
  // expression: Placement().filling(Fill::x).outer_y(0, 14) stretches sideways and leaves 14
  // below.
  Placement& filling(Fill direction) {
    fill = direction;
    return *this;
  }
  Placement& expanding() {
    expand = true;
    return *this;
  }
  Placement& anchored(Qt::Alignment edge) {
    anchor = edge;
    return *this;
  }
  Placement& outer_x(int before, int after) {
    padx = {before, after};
    return *this;
  }
  Placement& outer_y(int before, int after) {
    pady = {before, after};
    return *this;
  }
};

// Qt stretches a widget in any direction that has no alignment flag, so flags are returned only
// where stretching is unwanted. In a vertical box, Fill::x gives no horizontal flag and the widget
// takes the full width, while Fill::none keeps its own width at the anchor.
Qt::Alignment slot_alignment(const Placement& place, Qt::Orientation box) {
  // Across means at right angles to the box, which is x in a vertical box and y in a horizontal
  // one. Along is the box's own direction.
  const bool across_filled =
      place.fill == Fill::both || place.fill == (box == Qt::Vertical ? Fill::x : Fill::y);
  const bool along_filled =
      place.fill == Fill::both || place.fill == (box == Qt::Vertical ? Fill::y : Fill::x);
  Qt::Alignment alignment;
  if (!across_filled) {
    // The anchor matters only in a vertical box, and only its horizontal part. A horizontal box
    // centres its widgets vertically.
    alignment |= box == Qt::Vertical ? (place.anchor & Qt::AlignHorizontal_Mask)
                                     : Qt::Alignment(Qt::AlignVCenter);
  }
  // A slot that expands without being filled along the box keeps the widget at its own size in the
  // middle of the extra room.
  if (place.expand && !along_filled) {
    alignment |=
        box == Qt::Vertical ? Qt::Alignment(Qt::AlignVCenter) : Qt::Alignment(Qt::AlignHCenter);
  }
  return alignment;
}

// Adds `widget` to a box in creation order: against the top of a vertical box, against the
// left of a horizontal one.
void pack(QBoxLayout* box, QWidget* widget, const Placement& place = {}) {
  const Qt::Orientation orientation =
      box->direction() == QBoxLayout::TopToBottom ? Qt::Vertical : Qt::Horizontal;
  // Space along the box becomes spacing items before and after the widget. A box layout has no
  // margins for a single widget, so space across it needs a wrapper layout with margins of its
  // own.
  const Space along = orientation == Qt::Vertical ? place.pady : place.padx;
  const Space across = orientation == Qt::Vertical ? place.padx : place.pady;
  const int stretch = place.expand ? 1 : 0;
  if (along.before > 0) box->addSpacing(along.before);
  if (across.before > 0 || across.after > 0) {
    // The wrapper runs at right angles to the outer box and holds just this widget. The alignment
    // is still worked out for the outer box, because the placement describes the slot there.
    auto* padded = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::LeftToRight
                                                              : QBoxLayout::TopToBottom);
    if (orientation == Qt::Vertical) {
      padded->setContentsMargins(across.before, 0, across.after, 0);
    } else {
      padded->setContentsMargins(0, across.before, 0, across.after);
    }
    padded->addWidget(widget, 0, slot_alignment(place, orientation));
    // The stretch belongs to the wrapper, since that is the item sharing the outer box's spare
    // room.
    box->addLayout(padded, stretch);
  } else {
    box->addWidget(widget, stretch, slot_alignment(place, orientation));
  }
  if (along.after > 0) box->addSpacing(along.after);
}

// A box with the given inner padding (left, top, right, bottom) and no spacing of its own.
template <typename Box>
Box* box_in(QWidget* container, int left, int top, int right, int bottom) {
  // container may be null. The layout then belongs to nobody until another layout takes it, as the
  // grid in _build_ui does with its two cells.
  auto* box = new Box(container);
  box->setContentsMargins(left, top, right, bottom);
  box->setSpacing(0);
  return box;
}

// The same padding on all four sides, none by default.
template <typename Box>
Box* box_in(QWidget* container, int padding = 0) {
  return box_in<Box>(container, padding, padding, padding, padding);
}

// The object name is the widget's own, while the style name is shared by widgets that look alike,
// such as "Card" for both body columns.
QFrame* frame(const char* name, const char* style) {
  auto* widget = new QFrame;
  widget->setObjectName(QString::fromLatin1(name));
  widget->setFrameShape(QFrame::NoFrame);
  set_style_name(widget, style);
  return widget;
}

QLabel* label(const QString& text, const char* style) {
  auto* widget = new QLabel(text);
  set_style_name(widget, style);
  return widget;
}

QPushButton* button(const char* name, const QString& text, const char* style) {
  // Qt takes a single & in a button's text as a shortcut mark and does not show it. Doubling it
  // keeps the sign visible in "LOAD TRADE & CALCULATE". The replacement works on a copy, as text
  // is const.
  auto* widget = new QPushButton(QString(text).replace('&', QStringLiteral("&&")));
  widget->setObjectName(QString::fromLatin1(name));
  set_style_name(widget, style);
  return widget;
}

// A width of `characters` average digits in the widget's own font, plus its padding and frame.
int width_in_characters(QWidget* widget, int characters, int padding) {
  // Makes the style apply its font now. A widget that has not been shown may otherwise still
  // report its default font, and the width would come out wrong.
  widget->ensurePolished();
  // With digits 8 wide, 3 characters and a padding of 5 give 24 + 10 + 4 = 38.
  return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 2 * padding + 4;
}

}  // namespace

// Needs root, which takes the central widget, and context_, which _wire_events uses as the
// receiver of its connections.
void LeapDesktopApp::_build_ui() {
  // Widgets here are created without a parent. They get one when a layout or container takes them,
  // and Qt then deletes them together with the window.
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("central"));
  root->setCentralWidget(central);
  auto* window_box = box_in<QVBoxLayout>(central);

  // 1-5: header with the title stack on the left and the brand on the right.
  header = frame("header", "Header");
  pack(window_box, header, Placement().filling(Fill::x));
  auto* header_box = box_in<QHBoxLayout>(header, 24, 18, 24, 16);
  title_stack = frame("title_stack", "Header");
  pack(header_box, title_stack);
  auto* title_box = box_in<QVBoxLayout>(title_stack);
  // The constant is passed with its length, so it does not need a terminating zero.
  pack(title_box, label(QString::fromUtf8(APP_TITLE.data(), APP_TITLE.size()), "Title"),
       Placement().anchored(Qt::AlignLeft));
  pack(title_box,
       label(QStringLiteral("LONG CALL STRATEGY LAB  \u2022  LIVE OPTIONS DATA"), "Subtitle"),
       Placement().anchored(Qt::AlignLeft).outer_y(2, 0));
  // The stretch takes the spare width between the two, which keeps the title at the left edge and
  // the brand at the right.
  header_box->addStretch(1);
  auto* brand = label(QString::fromUtf8(BRAND.data(), BRAND.size()), "Brand");
  brand->setObjectName(QStringLiteral("brand_label"));
  pack(header_box, brand);

  // 6: separator.
  auto* separator = new QFrame;
  separator->setObjectName(QStringLiteral("separator"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  pack(window_box, separator, Placement().filling(Fill::x));

  // 7-9: body grid; the results column takes all spare width.
  auto* body = frame("body", "App");
  // The body is the only part of window_box that expands, so the header, separator and footer keep
  // their heights when the window grows.
  pack(window_box, body,
       Placement().filling(Fill::both).expanding().outer_x(18, 18).outer_y(18, 18));
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // The width includes the cell's inner margin of 9, so the controls card itself gets at least
  // 446.
  grid->setColumnMinimumWidth(0, 455);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  controls = frame("controls", "Card");
  // Each cell leaves 9 on its inner side. The two cards therefore stand 18 apart, which equals the
  // space around the body.
  auto* controls_cell = box_in<QHBoxLayout>(nullptr, 0, 0, 9, 0);
  controls_cell->addWidget(controls);
  grid->addLayout(controls_cell, 0, 0);
  results = frame("results", "Card");
  auto* results_cell = box_in<QHBoxLayout>(nullptr, 9, 0, 0, 0);
  results_cell->addWidget(results);
  grid->addLayout(results_cell, 0, 1);

  // 10-16: find an underlying.
  auto* controls_box = box_in<QVBoxLayout>(controls, 18);
  pack(controls_box, label(QStringLiteral("01  FIND AN UNDERLYING"), "Section"),
       Placement().anchored(Qt::AlignLeft));
  pack(controls_box, label(QStringLiteral("Load live stock and options data"), "Hint"),
       Placement().anchored(Qt::AlignLeft).outer_y(2, 7));
  ticker_row = frame("ticker_row", "Card");
  pack(controls_box, ticker_row, Placement().filling(Fill::x).outer_y(0, 14));
  auto* ticker_box = box_in<QHBoxLayout>(ticker_row);
  ticker_entry = new QLineEdit;
  ticker_entry->setObjectName(QStringLiteral("ticker_entry"));
  set_style_name(ticker_entry, "Modern");
  // Ties the variable to the field, so the field must exist first. The starting text is written
  // through ticker_var at the end of this method.
  ticker_var = TextVariable::of(ticker_entry);
  pack(ticker_box, ticker_entry, Placement().filling(Fill::x).expanding());
  load_button = button("load_button", QStringLiteral("Load"), "Accent");
  pack(ticker_box, load_button, Placement().outer_x(8, 0));
  price_card = frame("price_card", "CardAlt");
  pack(controls_box, price_card, Placement().filling(Fill::x).outer_y(0, 18));
  auto* price_box = box_in<QVBoxLayout>(price_card);
  auto* price_label = label(QString(), "Price");
  price_label->setObjectName(QStringLiteral("price_label"));
  price_var = TextVariable::of(price_label);
  pack(price_box, price_label, Placement().filling(Fill::x));

  // 17-19: choose an expiration.
  pack(controls_box, label(QStringLiteral("02  CHOOSE EXPIRATION"), "Section"),
       Placement().anchored(Qt::AlignLeft));
  pack(controls_box,
       label(QStringLiteral("Includes LEAPs plus five nearer reference dates"), "Hint"),
       Placement().anchored(Qt::AlignLeft).outer_y(2, 7));
  expiration_combo = new QComboBox;
  expiration_combo->setObjectName(QStringLiteral("expiration_combo"));
  set_style_name(expiration_combo, "Modern");
  // Starts disabled because nothing has been added to the list yet.
  expiration_combo->setEnabled(false);
  expiration_var = TextVariable::of(expiration_combo);
  pack(controls_box, expiration_combo, Placement().filling(Fill::x).outer_y(6, 14));

  // 20-24: select a call contract.
  pack(controls_box, label(QStringLiteral("03  SELECT CALL CONTRACT"), "Section"),
       Placement().anchored(Qt::AlignLeft));
  pack(controls_box,
       label(QStringLiteral("Live midpoint, bid/ask, and implied volatility"), "Hint"),
       Placement().anchored(Qt::AlignLeft).outer_y(2, 7));
  table_frame = frame("table_frame", "Card");
  pack(controls_box, table_frame, Placement().filling(Fill::x).outer_y(6, 12));
  auto* table_box = box_in<QHBoxLayout>(table_frame);
  contract_table = new QTreeWidget;
  contract_table->setObjectName(QStringLiteral("contract_table"));
  pack(table_box, contract_table, Placement().filling(Fill::both).expanding());
  // The view's own vertical scroll bar, so it follows the view and the view follows it.
  scroll = new QScrollBar(Qt::Vertical);
  scroll->setObjectName(QStringLiteral("scroll"));
  // The view takes ownership of the bar and places it itself, so scroll is not packed into
  // table_box.
  contract_table->setVerticalScrollBar(scroll);
  set_up_call_table(contract_table);

  // 25-32: the action card with the selection line, the contract count and the calculate button.
  action_card = frame("action_card", "CardAlt");
  pack(controls_box, action_card, Placement().filling(Fill::x).outer_y(2, 0));
  // Takes the spare height below the action card, so the steps stay together at the top of the
  // controls card.
  controls_box->addStretch(1);
  auto* action_box = box_in<QVBoxLayout>(action_card, 12);
  auto* selection_label = label(QString(), "Action");
  selection_label->setObjectName(QStringLiteral("selection_label"));
  selection_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  selection_var = TextVariable::of(selection_label);
  pack(action_box, selection_label, Placement().filling(Fill::x).outer_y(0, 8));
  bottom = frame("bottom", "CardAlt");
  pack(action_box, bottom, Placement().filling(Fill::x).outer_y(0, 10));
  auto* bottom_box = box_in<QHBoxLayout>(bottom);
  pack(bottom_box, label(QStringLiteral("CONTRACTS (1\u2013500)"), "Action"));
  minus_button = button("minus_button", QStringLiteral("\u2212"), "Secondary");
  pack(bottom_box, minus_button, Placement().outer_x(12, 5));
  // Measured after the style name is set and the button has its place in the window, because both
  // can affect the font.
  minus_button->setFixedWidth(width_in_characters(minus_button, 3, 5));
  contracts_entry = new QLineEdit;
  contracts_entry->setObjectName(QStringLiteral("contracts_entry"));
  set_style_name(contracts_entry, "Modern");
  contracts_entry->setAlignment(Qt::AlignCenter);
  contracts_var = TextVariable::of(contracts_entry);
  pack(bottom_box, contracts_entry);
  contracts_entry->setFixedWidth(width_in_characters(contracts_entry, 8, 5));
  plus_button = button("plus_button", QStringLiteral("+"), "Secondary");
  pack(bottom_box, plus_button, Placement().outer_x(5, 0));
  plus_button->setFixedWidth(width_in_characters(plus_button, 3, 5));
  bottom_box->addStretch(1);
  calculate_button =
      button("calculate_button", QStringLiteral("LOAD TRADE & CALCULATE  \u2192"), "Accent");
  // Starts disabled, as no contract is selected yet.
  calculate_button->setEnabled(false);
  pack(action_box, calculate_button, Placement().filling(Fill::x));

  // 33-41: the results notebook with the summary and the chart.
  auto* results_box = box_in<QVBoxLayout>(results, 14);
  notebook = new QTabWidget;
  notebook->setObjectName(QStringLiteral("notebook"));
  set_style_name(notebook, "Modern");
  pack(results_box, notebook, Placement().filling(Fill::both).expanding());
  summary_tab = frame("summary_tab", "CardAlt");
  notebook->addTab(summary_tab, QStringLiteral("Setup summary"));
  chart_tab = frame("chart_tab", "CardAlt");
  notebook->addTab(chart_tab, QStringLiteral("Profit / loss chart"));
  auto* summary_box = box_in<QHBoxLayout>(summary_tab, 12);
  summary_text = new QPlainTextEdit;
  summary_text->setObjectName(QStringLiteral("summary_text"));
  summary_text->setReadOnly(true);
  summary_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  summary_text->setWordWrapMode(QTextOption::WordWrap);
  summary_text->document()->setDocumentMargin(12);
  // With the bar always shown, the width for wrapping stays the same when the text grows past the
  // visible height, so lines do not break anew.
  summary_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pack(summary_box, summary_text, Placement().filling(Fill::both).expanding());
  summary_scroll = new QScrollBar(Qt::Vertical);
  summary_scroll->setObjectName(QStringLiteral("summary_scroll"));
  // Replaces the view's built-in bar, as for the contract table. The policy set above belongs to
  // the view and applies to this bar too.
  summary_text->setVerticalScrollBar(summary_scroll);
  auto* chart_box = box_in<QVBoxLayout>(chart_tab, 12);
  chart_actions = frame("chart_actions", "CardAlt");
  pack(chart_box, chart_actions, Placement().filling(Fill::x).outer_y(0, 8));
  auto* chart_actions_box = box_in<QHBoxLayout>(chart_actions);
  chart_status = label(QStringLiteral("Calculate a contract to generate the chart."), "Muted");
  chart_status->setObjectName(QStringLiteral("chart_status"));
  pack(chart_actions_box, chart_status);
  chart_actions_box->addStretch(1);
  save_button = button("save_button", QStringLiteral("Save chart"), "Secondary");
  // Starts disabled, since there is no chart to save before a calculation.
  save_button->setEnabled(false);
  pack(chart_actions_box, save_button);
  chart_label = new QLabel;
  chart_label->setObjectName(QStringLiteral("chart_label"));
  chart_label->setAlignment(Qt::AlignCenter);
  // The label follows the tab's size, never the size of the picture it shows.
  chart_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  pack(chart_box, chart_label, Placement().filling(Fill::both).expanding());

  // 42: footer under the body.
  footer = label(QStringLiteral("Educational only. Not a trade recommendation. Estimates can "
                                "differ from actual option prices."),
                 "Footer");
  footer->setObjectName(QStringLiteral("footer"));
  footer->setAlignment(Qt::AlignCenter);
  pack(window_box, footer, Placement().filling(Fill::x).outer_y(0, 10));

  // Starting values go in through the variables, which all have their widgets by now.
  ticker_var.set(QStringLiteral("NVDA"));
  price_var.set(QStringLiteral("Enter a ticker to begin"));
  expiration_var.set(QString());
  selection_var.set(QStringLiteral("Select a call contract above"));
  contracts_var.set(QStringLiteral("1"));

  // Connected after the starting values are in place, so that setting them cannot reach the
  // handlers.
  _wire_events();
}

// Connects user actions to the app's methods. Each lambda holds this, so context_ is the receiver
// of the connections: when it is destroyed, Qt drops them and no late signal reaches the app. The
// event hooks are given the same object.
void LeapDesktopApp::_wire_events() {
  QObject* context = context_.get();
  QObject::connect(ticker_entry, &QLineEdit::returnPressed, context, [this] { load_ticker(); });
  QObject::connect(load_button, &QPushButton::clicked, context, [this] { load_ticker(); });
  // activated is sent when the user picks an entry, not when code fills the list or changes the
  // index, so refilling the list does not start load_expiration by itself.
  QObject::connect(expiration_combo, &QComboBox::activated, context, [this] { load_expiration(); });
  // Also sent when the selection becomes empty, so contract_selected must not assume that a row is
  // selected.
  QObject::connect(contract_table, &QTreeWidget::itemSelectionChanged, context,
                   [this] { contract_selected(); });
  QObject::connect(minus_button, &QPushButton::clicked, context, [this] { _adjust_contracts(-1); });
  // Handles Ctrl+A in the contract count. The hook answers true for that key, which it has dealt
  // with, and false for other events, which are left to the field.
  hook_events(contracts_entry, context, [this](QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // The cast is valid only because the event type was checked first.
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be exactly Control, so Ctrl+Shift+A is not taken here.
    if (key->key() != Qt::Key_A || key->modifiers() != Qt::ControlModifier) return false;
    _select_contract_text();
    return true;
  });
  QObject::connect(plus_button, &QPushButton::clicked, context, [this] { _adjust_contracts(1); });
  QObject::connect(calculate_button, &QPushButton::clicked, context, [this] { calculate(); });
  QObject::connect(save_button, &QPushButton::clicked, context, [this] { save_chart(); });
  // The viewport is watched rather than the table because its width is what the columns have to
  // fit. It also changes when the scroll bar appears or goes away while the table keeps its size.
  hook_events(contract_table->viewport(), context, [this](QEvent* event) {
    if (event->type() == QEvent::Resize) fit_call_columns(contract_table);
    return false;
  });
  // Calls _resize_chart whenever the label changes size or place, and answers false so that the
  // label still gets the event.
  hook_events(chart_label, context, [this](QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) _resize_chart();
    return false;
  });
}

}  // namespace leap_desktop
