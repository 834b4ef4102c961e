// The left column's sections, top to bottom, and the signals of their widgets.
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/left_column.hpp"
#include "leap_desktop/liquidity.hpp"
#include "leap_desktop/status_line.hpp"
#include "leap_desktop/styled_widgets.hpp"
#include "leap_desktop/styles.hpp"

namespace leap_desktop {
namespace {

// A width of `characters` average digits in the widget's own font, plus its padding and frame.
int width_in_characters(QWidget* widget, int characters, int padding) {
  // Polishing applies the style first; the metrics could otherwise be those of a font the widget
  // will not keep. With digits 8 pixels wide, 3 characters and a padding of 5 give 8 * 3 + 2 * 5 +
  // 4 = 38.
  widget->ensurePolished();
  return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 2 * padding + 4;
}

// A numbered section's title and the hint under it.
void add_section_heading(QBoxLayout* column, const QString& title, const QString& hint) {
  // Left alignment keeps each label at its own width instead of stretching it across the column.
  column->addWidget(styled_label(title, "Section"), 0, Qt::AlignLeft);
  column->addSpacing(2);
  column->addWidget(styled_label(hint, "Hint"), 0, Qt::AlignLeft);
  column->addSpacing(7);
}

}  // namespace

// The build calls append to the same layout, so their order is the order on screen. They also
// create the widgets that the other methods use without a null check, so each must have run before
// the column is used.
LeftColumn::LeftColumn(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("controls"));
  set_style_name(this, "Card");
  QVBoxLayout* column = column_in(this, 18);
  build_ticker_section(column);
  build_expiration_section(column);
  build_call_section(column);
  column->addSpacing(2);
  column->addWidget(build_action_card());

  // Only the interval is set here; show_waiting starts the clock and show_status stops it. Ticks
  // come once a second, matching the whole seconds that show_waited_time displays.
  waiting_clock_.setInterval(1000);
  connect(&waiting_clock_, &QTimer::timeout, this, &LeftColumn::show_waited_time);
}

// Builds the entry with its Load button and, below them, the price card whose label serves as the
// status line for show_status and show_waiting.
void LeftColumn::build_ticker_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("01  FIND AN UNDERLYING"),
                      QStringLiteral("Load live stock and options data"));
  QFrame* ticker_row = styled_frame("ticker_row", "Card");
  ticker_entry_ = new QLineEdit(QStringLiteral("NVDA"));
  ticker_entry_->setObjectName(QStringLiteral("ticker_entry"));
  set_style_name(ticker_entry_, "Modern");
  load_button_ = styled_button("load_button", QStringLiteral("Load"), "Accent");
  auto* row = new QHBoxLayout(ticker_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The stretch of 1 gives the entry the spare width, while the button keeps the size it asks for.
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

  // Return asks for a load also while Load is disabled.
  const auto ask_to_load = [this] { emit loadRequested(ticker_entry_->text()); };
  // The text is sent as typed, with no trimming or check, so the receiver has to deal with blanks
  // and an empty entry.
  connect(ticker_entry_, &QLineEdit::returnPressed, this, ask_to_load);
  connect(load_button_, &QPushButton::clicked, this, ask_to_load);
}

// The list starts empty and disabled; fill_expirations enables it once there are choices.
void LeftColumn::build_expiration_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("02  CHOOSE EXPIRATION"),
                      QStringLiteral("Includes LEAPs plus five nearer reference dates"));
  expiration_combo_ = new QComboBox;
  expiration_combo_->setObjectName(QStringLiteral("expiration_combo"));
  set_style_name(expiration_combo_, "Modern");
  expiration_combo_->setEnabled(false);
  // Its width is the column's, whatever the labels listed.
  expiration_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Together with the policy above, this bases the width on 12 characters rather than on the
  // longest entry, so a refill cannot resize the column.
  expiration_combo_->setMinimumContentsLength(12);
  column->addSpacing(6);
  column->addWidget(expiration_combo_);
  column->addSpacing(14);
  // activated reports a choice made by the user, not a setCurrentIndex from code, so filling or
  // presetting the list asks for no load. It also fires when the current entry is picked again.
  // The signal carries the date that fill_expirations stored as item data, not the label.
  connect(expiration_combo_, &QComboBox::activated, this, [this](int index) {
    emit expirationChosen(expiration_combo_->itemData(index).toString());
  });
}

// Stacks the market line, the call table and the liquidity line in one frame, which is the
// stretching part of the column.
void LeftColumn::build_call_section(QBoxLayout* column) {
  add_section_heading(column, QStringLiteral("03  SELECT CALL CONTRACT"),
                      QStringLiteral("Live midpoint, bid/ask, and implied volatility"));
  QFrame* table_frame = styled_frame("table_frame", "Card");
  // The model is made before the table that takes it, and is owned by this column.
  call_model_ = new CallTableModel(this);
  call_table_ = new CallTable(call_model_);
  call_table_->setObjectName(QStringLiteral("contract_table"));
  call_table_->verticalScrollBar()->setObjectName(QStringLiteral("scroll"));
  call_liquidity_ = new CallLiquidityLine;
  call_liquidity_->setObjectName(QStringLiteral("call_liquidity"));
  set_style_name(call_liquidity_, "Hint");
  market_line_ = new QLabel;
  market_line_->setObjectName(QStringLiteral("market_line"));
  // One line that never widens the column: a wrapped label would make the scrolled controls
  // ask for their full height, and the call table could no longer give up rows for them.
  market_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  market_line_->setStyleSheet(LIQUIDITY_WARNING_STYLE);
  // Hidden until show_market_state has a closed market to report, so it takes no room in the
  // layout before that.
  market_line_->hide();
  QVBoxLayout* table_column = column_in(table_frame);
  table_column->addWidget(market_line_);
  table_column->addWidget(call_table_);
  table_column->addWidget(call_liquidity_);
  column->addSpacing(6);
  // The call table takes the height the other controls leave.
  column->addWidget(table_frame, 1);
  column->addSpacing(12);
  // This connects to the selection model the table has now. Qt gives a view a new one when
  // setModel is called, so giving the table another model would need this connection made again.
  // The rows are therefore changed inside the existing model, by clear and set_calls.
  connect(call_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &LeftColumn::selection_changed);
}

// Returns the card without placing it; the constructor adds it to the column, which also gives it
// a parent. It holds the selection text, the count row and the Calculate button.
QWidget* LeftColumn::build_action_card() {
  QFrame* card = styled_frame("action_card", "CardAlt");
  selection_label_ = new StatusLine;
  selection_label_->setObjectName(QStringLiteral("selection_label"));
  set_style_name(selection_label_, "Action");
  selection_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The same prompt that clear_calls puts back; change both together.
  selection_label_->set_full_text(QStringLiteral("Select a call contract above"));

  QFrame* bottom = styled_frame("bottom", "CardAlt");
  QPushButton* minus = styled_button("minus_button", QStringLiteral("\u2212"), "Secondary");
  // Room for three digits, though the button shows one sign; plus gets the same measure.
  minus->setFixedWidth(width_in_characters(minus, 3, 5));
  contracts_entry_ = new QLineEdit(QStringLiteral("1"));
  contracts_entry_->setObjectName(QStringLiteral("contracts_entry"));
  set_style_name(contracts_entry_, "Modern");
  contracts_entry_->setAlignment(Qt::AlignCenter);
  // Measured after the style name is set, so that a font depending on that name is counted. The
  // fixed width has room for eight digits and does not follow the text.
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
  // The stretch at the end takes the spare width and keeps the count controls together at the
  // left.
  count_row->addStretch(1);

  calculate_button_ =
      styled_button("calculate_button", QStringLiteral("LOAD TRADE & CALCULATE  \u2192"), "Accent");
  // There is no call to calculate yet; show_selected_call enables the button, and
  // set_calculate_enabled lets the window switch it.
  calculate_button_->setEnabled(false);

  QVBoxLayout* column = column_in(card, 12);
  column->addWidget(selection_label_);
  column->addSpacing(8);
  column->addWidget(bottom);
  column->addSpacing(10);
  column->addWidget(calculate_button_);

  // Each click moves the count by one through adjust_contracts, which also puts the focus in the
  // count field.
  connect(minus, &QPushButton::clicked, this, [this] { adjust_contracts(-1); });
  connect(plus, &QPushButton::clicked, this, [this] { adjust_contracts(1); });
  // Control+A selects the whole count, as a line edit does by itself.
  connect(contracts_entry_, &QLineEdit::returnPressed, this, &LeftColumn::ask_to_calculate);
  // Lets eventFilter see the field's key presses before the line edit does, which is how Up and
  // Down change the count.
  contracts_entry_->installEventFilter(this);
  connect(calculate_button_, &QPushButton::clicked, this, &LeftColumn::ask_to_calculate);
  return card;
}

}  // namespace leap_desktop
