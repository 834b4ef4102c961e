// The window's regions: header, the three control sections with the action card, the results
// notebook and the footer.
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/chart_tab.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/results_notebook.hpp"
#include "leap_desktop/status_line.hpp"
#include "leap_desktop/styles.hpp"

namespace leap_desktop {
namespace {

// The label has no parent yet. Adding it to a layout that is installed on a widget gives it one,
// and that parent then deletes it; the same holds for the frames and buttons made below.
QLabel* styled_label(const QString& text, const char* style) {
  auto* label = new QLabel(text);
  set_style_name(label, style);
  return label;
}

QFrame* styled_frame(const char* name, const char* style) {
  auto* frame = new QFrame;
  frame->setObjectName(QString::fromLatin1(name));
  set_style_name(frame, style);
  return frame;
}

// Qt takes a single & in a button's text as the mark of a shortcut letter and hides it, so each
// one is doubled: "TRADE & CALCULATE" is stored as "TRADE && CALCULATE" and shown with one &. The
// replacement works on a copy, as replace changes the string in place.
QPushButton* styled_button(const char* name, const QString& text, const char* style) {
  auto* button = new QPushButton(QString(text).replace('&', QStringLiteral("&&")));
  button->setObjectName(QString::fromLatin1(name));
  set_style_name(button, style);
  return button;
}

// Passing the widget to the constructor installs the column as its layout. A widget takes one
// layout only, so call this once per widget. The spacing is 0 because callers put in their gaps
// with addSpacing.
QVBoxLayout* column_in(QWidget* widget, int padding = 0) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  return column;
}

// A width of `characters` average digits in the widget's own font, plus its padding and frame.
int width_in_characters(QWidget* widget, int characters, int padding) {
  // The style's font is applied when a widget is polished, which otherwise waits until it is first
  // shown; without this the metrics could be those of another font.
  widget->ensurePolished();
  // With a "0" 8 pixels wide, 3 characters and a padding of 5 give 8 * 3 + 2 * 5 + 4 = 38 pixels.
  return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 2 * padding + 4;
}

// A numbered section's title and the hint under it.
void add_section_heading(QBoxLayout* column, const QString& title, const QString& hint) {
  column->addWidget(styled_label(title, "Section"), 0, Qt::AlignLeft);
  column->addSpacing(2);
  column->addWidget(styled_label(hint, "Hint"), 0, Qt::AlignLeft);
  column->addSpacing(7);
}

// The titles stand on the left and the brand on the right; the stretch between them takes the
// spare width.
QWidget* make_header() {
  QFrame* header = styled_frame("header", "Header");
  QFrame* title_stack = styled_frame("title_stack", "Header");
  QVBoxLayout* titles = column_in(title_stack);
  // The length goes with the pointer, so the text does not have to end in a null character.
  titles->addWidget(styled_label(QString::fromUtf8(APP_TITLE.data(), APP_TITLE.size()), "Title"), 0,
                    Qt::AlignLeft);
  titles->addSpacing(2);
  titles->addWidget(
      styled_label(QStringLiteral("LONG CALL STRATEGY LAB  \u2022  LIVE OPTIONS DATA"), "Subtitle"),
      0, Qt::AlignLeft);
  QLabel* brand = styled_label(QString::fromUtf8(BRAND.data(), BRAND.size()), "Brand");
  brand->setObjectName(QStringLiteral("brand_label"));

  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(24, 18, 24, 16);
  row->setSpacing(0);
  row->addWidget(title_stack);
  row->addStretch(1);
  row->addWidget(brand, 0, Qt::AlignRight | Qt::AlignVCenter);
  return header;
}

// The controls at their natural height, scrolled where the window is shorter than that: with
// the fonts of some systems they need a little more than the smallest window has.
QScrollArea* scrolling(QWidget* controls) {
  // The controls must be complete when they come in here, since their minimum width is read once,
  // below.
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("controls_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  // Lets the controls grow with the viewport; otherwise they would keep their own size and leave
  // spare room beside or below them.
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(controls);
  // The window's own background shows through, as around the other frames.
  area->viewport()->setAutoFillBackground(false);
  // This has to follow setWidget, which switches the controls' background filling on.
  controls->setAutoFillBackground(false);
  // With the horizontal bar off, a width that does not fit would be cut away unseen. The minimum
  // therefore includes room for the vertical bar, which takes its width from the controls when it
  // appears.
  area->setMinimumWidth(controls->minimumSizeHint().width() +
                        area->verticalScrollBar()->sizeHint().width());
  return area;
}

QWidget* make_footer() {
  QLabel* footer = styled_label(QStringLiteral("Educational only. Not a trade recommendation. "
                                               "Estimates can differ from actual option prices."),
                                "Footer");
  footer->setObjectName(QStringLiteral("footer"));
  footer->setAlignment(Qt::AlignCenter);
  return footer;
}

}  // namespace

// Builds the whole window once, from the inside out: controls, then results, then the column that
// stacks header, separator, body and footer. The controls are built before results_ is assigned,
// so nothing that runs while they are being built can rely on the notebook.
void LeapDesktopApp::build_ui() {
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("central"));
  setCentralWidget(central);

  auto* separator = new QFrame;
  separator->setObjectName(QStringLiteral("separator"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);

  // The body: controls on the left at their natural width (455 at least), results taking all
  // the spare width and height.
  QFrame* body = styled_frame("body", "App");
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnMinimumWidth(0, 455);
  // Only the results column has a stretch, so widening the window leaves the controls at their
  // width.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  auto* controls_cell = new QHBoxLayout;
  // The 9 pixels here and the 9 on the left of the results make a gap of 18, the same as the
  // margin around the body.
  controls_cell->setContentsMargins(0, 0, 9, 0);
  controls_cell->addWidget(scrolling(build_controls()));
  grid->addLayout(controls_cell, 0, 0);
  QFrame* results_card = styled_frame("results", "Card");
  // The notebook gets a copy of the compare function, taken now; replacing
  // core_calls_.compare_leaps after this point does not reach it.
  results_ = new ResultsNotebook(
      std::string(BRAND), [compare = core_calls_.compare_leaps](
                              const std::string& symbol, const leap::CompareOptions& options) {
        return compare(symbol, options);
      });
  column_in(results_card, 14)->addWidget(results_);
  // The symbol is read each time the chart tab asks, so it is the current one and not the one at
  // the time of building.
  results_->chart_tab()->set_saving(dialogs_, [this] { return symbol_; });
  // Connected only after the notebook is constructed, so tab changes made during its construction
  // do not reach compare_if_shown.
  connect(results_, &QTabWidget::currentChanged, this, &LeapDesktopApp::compare_if_shown);
  connect(results_->compare_tab(), &CompareLeapsTab::callChosen, this,
          &LeapDesktopApp::choose_call);
  auto* results_cell = new QHBoxLayout;
  results_cell->setContentsMargins(9, 0, 0, 0);
  results_cell->addWidget(results_card);
  grid->addLayout(results_cell, 0, 1);

  QVBoxLayout* window = column_in(central);
  window->addWidget(make_header());
  window->addWidget(separator);
  auto* body_cell = new QVBoxLayout;
  body_cell->setContentsMargins(18, 18, 18, 18);
  body_cell->addWidget(body);
  // The body is the only entry with a stretch and so takes all spare height; header and footer
  // keep theirs.
  window->addLayout(body_cell, 1);
  window->addWidget(make_footer());
  window->addSpacing(10);
}

// The sections are added from top to bottom in the order the user works through them. Each build
// function also creates the member widgets that the window's slots use, so they must all have run
// before a slot touches one.
QWidget* LeapDesktopApp::build_controls() {
  QFrame* controls = styled_frame("controls", "Card");
  QVBoxLayout* column = column_in(controls, 18);
  build_ticker_section(column);
  build_expiration_section(column);
  build_call_section(column);
  column->addSpacing(2);
  column->addWidget(build_action_card());
  // Takes the height left over, so the sections stay together at the top instead of spreading out.
  column->addStretch(1);
  return controls;
}

void LeapDesktopApp::build_ticker_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("01  FIND AN UNDERLYING"),
                      QStringLiteral("Load live stock and options data"));
  QFrame* ticker_row = styled_frame("ticker_row", "Card");
  // The entry starts with a symbol, but nothing is loaded until the user presses Return or Load.
  ticker_entry_ = new QLineEdit(QStringLiteral("NVDA"));
  ticker_entry_->setObjectName(QStringLiteral("ticker_entry"));
  set_style_name(ticker_entry_, "Modern");
  load_button_ = styled_button("load_button", QStringLiteral("Load"), "Accent");
  auto* row = new QHBoxLayout(ticker_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(ticker_entry_, 1);
  row->addWidget(load_button_);
  column->addWidget(ticker_row);
  column->addSpacing(14);

  QFrame* price_card = styled_frame("price_card", "CardAlt");
  price_label_ = new StatusLine;
  price_label_->setObjectName(QStringLiteral("price_label"));
  set_style_name(price_label_, "Price");
  price_label_->set_full_text(QStringLiteral("Enter a ticker to begin"));
  column_in(price_card)->addWidget(price_label_);
  column->addWidget(price_card);
  column->addSpacing(18);

  // Return reaches load_ticker also while Load is disabled.
  connect(ticker_entry_, &QLineEdit::returnPressed, this, &LeapDesktopApp::load_ticker);
  connect(load_button_, &QPushButton::clicked, this, &LeapDesktopApp::load_ticker);
}

void LeapDesktopApp::build_expiration_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("02  CHOOSE EXPIRATION"),
                      QStringLiteral("Includes LEAPs plus five nearer reference dates"));
  expiration_combo_ = new QComboBox;
  expiration_combo_->setObjectName(QStringLiteral("expiration_combo"));
  set_style_name(expiration_combo_, "Modern");
  // The list is still empty here, so there is nothing to choose.
  expiration_combo_->setEnabled(false);
  // Its width is the column's, whatever the labels listed.
  expiration_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With the policy above, the width hint comes from these 12 characters and not from the longest
  // label in the list.
  expiration_combo_->setMinimumContentsLength(12);
  column->addSpacing(6);
  column->addWidget(expiration_combo_);
  column->addSpacing(14);
  // activated is sent only when the user picks an entry, also when it is the same one again.
  // Filling the list or setting its index from code therefore starts no load.
  connect(expiration_combo_, &QComboBox::activated, this, &LeapDesktopApp::load_expiration);
}

void LeapDesktopApp::build_call_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("03  SELECT CALL CONTRACT"),
                      QStringLiteral("Live midpoint, bid/ask, and implied volatility"));
  QFrame* table_frame = styled_frame("table_frame", "Card");
  // The window owns the model; the table only shows it.
  call_model_ = new CallTableModel(this);
  call_table_ = new CallTable(call_model_);
  call_table_->setObjectName(QStringLiteral("contract_table"));
  call_table_->verticalScrollBar()->setObjectName(QStringLiteral("scroll"));
  call_liquidity_ = new CallLiquidityLine;
  call_liquidity_->setObjectName(QStringLiteral("call_liquidity"));
  set_style_name(call_liquidity_, "Hint");
  QVBoxLayout* table_column = column_in(table_frame);
  table_column->addWidget(call_table_);
  table_column->addWidget(call_liquidity_);
  column->addSpacing(6);
  column->addWidget(table_frame);
  column->addSpacing(12);
  // The selection model belongs to the model the table has now. A later setModel would create a
  // new one and leave this connection behind on the old. The signal also comes when code changes
  // or clears the selection.
  connect(call_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &LeapDesktopApp::contract_selected);
}

// Builds the selected call's line, the row with the contract count and the calculate button. The
// two step buttons and the entry have fixed widths, and the stretch at the end of the row keeps
// them to the left.
QWidget* LeapDesktopApp::build_action_card() {
  QFrame* card = styled_frame("action_card", "CardAlt");
  selection_label_ = new StatusLine;
  selection_label_->setObjectName(QStringLiteral("selection_label"));
  set_style_name(selection_label_, "Action");
  selection_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  selection_label_->set_full_text(QStringLiteral("Select a call contract above"));

  QFrame* bottom = styled_frame("bottom", "CardAlt");
  QPushButton* minus = styled_button("minus_button", QStringLiteral("\u2212"), "Secondary");
  // Measured after styled_button has set the style name, because the style can change the font
  // that the width is taken from.
  minus->setFixedWidth(width_in_characters(minus, 3, 5));
  // No validator is set here, so the entry can hold any text or none, and whoever reads the count
  // has to parse it.
  contracts_entry_ = new QLineEdit(QStringLiteral("1"));
  contracts_entry_->setObjectName(QStringLiteral("contracts_entry"));
  set_style_name(contracts_entry_, "Modern");
  contracts_entry_->setAlignment(Qt::AlignCenter);
  contracts_entry_->setFixedWidth(width_in_characters(contracts_entry_, 8, 5));
  QPushButton* plus = styled_button("plus_button", QStringLiteral("+"), "Secondary");
  plus->setFixedWidth(width_in_characters(plus, 3, 5));
  auto* count_row = new QHBoxLayout(bottom);
  count_row->setContentsMargins(0, 0, 0, 0);
  count_row->setSpacing(0);
  count_row->addWidget(styled_label(contracts_label(), "Action"));
  count_row->addSpacing(12);
  count_row->addWidget(minus);
  count_row->addSpacing(5);
  count_row->addWidget(contracts_entry_);
  count_row->addSpacing(5);
  count_row->addWidget(plus);
  count_row->addStretch(1);

  calculate_button_ =
      styled_button("calculate_button", QStringLiteral("LOAD TRADE & CALCULATE  \u2192"), "Accent");
  calculate_button_->setEnabled(false);

  QVBoxLayout* column = column_in(card, 12);
  column->addWidget(selection_label_);
  column->addSpacing(8);
  column->addWidget(bottom);
  column->addSpacing(10);
  column->addWidget(calculate_button_);

  // The buttons pass a step, not a new count. Naming the window as the context ends the connection
  // when the window goes.
  connect(minus, &QPushButton::clicked, this, [this] { _adjust_contracts(-1); });
  connect(plus, &QPushButton::clicked, this, [this] { _adjust_contracts(1); });
  // Control+A selects the whole count, as a line edit does by itself.
  connect(contracts_entry_, &QLineEdit::returnPressed, this, &LeapDesktopApp::calculate);
  // The window's eventFilter now sees the entry's events before the entry does, and returning true
  // there keeps an event from it.
  contracts_entry_->installEventFilter(this);
  // Disabling the button stops only this path; Return in the count entry goes straight to
  // calculate.
  connect(calculate_button_, &QPushButton::clicked, this, &LeapDesktopApp::calculate);
  return card;
}

}  // namespace leap_desktop
