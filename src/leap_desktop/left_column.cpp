// What the left column shows, as the window sets it, and what the user asks of it.
#include "leap_desktop/left_column.hpp"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <leap/quote_text.hpp>
#include <utility>

#include "leap_desktop/call_liquidity_line.hpp"
#include "leap_desktop/call_table.hpp"
#include "leap_desktop/contract_count.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/status_line.hpp"

namespace leap_desktop {
namespace {

// A load waits this long before the price line counts its seconds.
constexpr int SECONDS_BEFORE_COUNTING = 3;

}  // namespace

void LeftColumn::set_ticker_text(const QString& text) {
  ticker_entry_->setText(text);
}

void LeftColumn::focus_ticker() {
  // Selected, so that what the user types replaces it.
  ticker_entry_->setFocus(Qt::OtherFocusReason);
  ticker_entry_->selectAll();
}

void LeftColumn::set_loading(bool active) {
  load_button_->setEnabled(!active);
}

// Ends any wait before writing the text: with the clock stopped and the loading line empty, no
// later tick can put a seconds count over this message.
void LeftColumn::show_status(const QString& text) {
  waiting_clock_.stop();
  loading_line_.clear();
  price_label_->set_full_text(text);
}

// Shows the bare text first and keeps a copy for the counted versions. Starting both timers again
// makes a second wait count from zero.
void LeftColumn::show_waiting(const QString& text) {
  price_label_->set_full_text(text);
  loading_line_ = text;
  loading_since_.start();
  waiting_clock_.start();
}

QString LeftColumn::status_text() const {
  return price_label_->full_text();
}

// Runs on each tick of the waiting clock. Milliseconds are cut to whole seconds, so 2999 ms gives
// 2 and changes nothing, while 3000 ms gives 3 and shows the first count. The text is built from
// the kept loading line, not from the label, so counts never pile up.
void LeftColumn::show_waited_time() {
  const int seconds = static_cast<int>(loading_since_.elapsed() / 1000);
  if (loading_line_.isEmpty() || seconds < SECONDS_BEFORE_COUNTING) return;
  price_label_->set_full_text(waited_line(loading_line_, seconds));
}

void LeftColumn::empty_expirations() {
  // The list keeps showing its label (as a placeholder) while it has no choices.
  expiration_combo_->setEnabled(false);
  // Has to come before clear(), which drops the current text. With no current entry the earlier
  // placeholder stays, so emptying twice in a row keeps the label.
  expiration_combo_->setPlaceholderText(expiration_combo_->currentIndex() >= 0
                                            ? expiration_combo_->currentText()
                                            : expiration_combo_->placeholderText());
  expiration_combo_->clear();
}

void LeftColumn::forget_expiration_label() {
  expiration_combo_->setPlaceholderText(QString());
}

// `shown` is an index into `choices`; -1 leaves no entry chosen. An empty vector leaves the list
// enabled but without entries, and `shown` is then ignored.
void LeftColumn::fill_expirations(const std::vector<ExpirationChoice>& choices, int shown) {
  // Each entry carries its date; the label is only what the user reads.
  expiration_combo_->clear();
  for (const ExpirationChoice& choice : choices)
    expiration_combo_->addItem(choice.label, choice.date);
  expiration_combo_->setPlaceholderText(QString());
  expiration_combo_->setEnabled(true);
  // Set after the loop because Qt makes the first item added to an empty combo box current by
  // itself.
  if (expiration_combo_->count() > 0) expiration_combo_->setCurrentIndex(shown);
}

std::optional<QString> LeftColumn::shown_expiration() const {
  if (expiration_combo_->currentIndex() < 0) return std::nullopt;
  return expiration_combo_->currentData().toString();
}

std::optional<int> LeftColumn::shown_expiration_index() const {
  if (expiration_combo_->currentIndex() < 0) return std::nullopt;
  return expiration_combo_->currentIndex();
}

// Looks for the stored date, not the label; findData answers -1 when there is no match, which
// becomes nullopt here.
std::optional<int> LeftColumn::index_of_expiration(const QString& date) const {
  const int index = expiration_combo_->findData(date);
  if (index < 0) return std::nullopt;
  return index;
}

// A change made from code does not emit activated, so this raises no expirationChosen.
void LeftColumn::show_expiration(int index) {
  expiration_combo_->setCurrentIndex(index);
}

bool LeftColumn::expirations_enabled() const {
  return expiration_combo_->isEnabled();
}

// The focus is read before disabling, which takes it away. The flag is or-ed with its old value
// because a second hold finds the list already without focus and would otherwise forget that it
// had it.
void LeftColumn::hold_expirations() {
  // Disabling hands the keyboard on to the table; it comes back when the chain is in, so arrow
  // keys can go on stepping through the list.
  expiration_focus_to_restore_ = expiration_focus_to_restore_ || expiration_combo_->hasFocus();
  expiration_combo_->setEnabled(false);
}

// Enabling comes first, since a disabled widget cannot take the keyboard. The exchange resets the
// flag, so a later release without a matching hold does not pull the focus back here.
void LeftColumn::release_expirations() {
  expiration_combo_->setEnabled(true);
  if (std::exchange(expiration_focus_to_restore_, false)) {
    expiration_combo_->setFocus(Qt::OtherFocusReason);
  }
}

// Returns the section to its state before a choice: no rows, no liquidity figures, the prompt, and
// Calculate disabled until show_selected_call enables it again.
void LeftColumn::clear_calls() {
  call_model_->clear();
  call_liquidity_->show_call(std::nullopt);
  selection_label_->set_full_text(QStringLiteral("Select a call contract above"));
  calculate_button_->setEnabled(false);
}

// The rows go in before the selection, because `selected_row` counts in the new list. Without it,
// nothing is announced from here.
void LeftColumn::fill_calls(std::vector<leap::CallChoice> calls, std::optional<int> selected_row,
                            std::optional<leap::QuoteContext> context) {
  call_model_->set_calls(std::move(calls), context);
  if (selected_row) select_call(*selected_row);
}

// The line appears only when a state is given and it does not count as open; with no state it is
// hidden. The tooltip repeats the text because the label may be narrower than its line.
void LeftColumn::show_market_state(const std::optional<std::string>& state) {
  const bool closed = state && !leap::market_open(state);
  market_line_->setText(closed ? "Market " + QString::fromStdString(*state) +
                                     QStringLiteral(": quotes of the last session, not live ones.")
                               : QString());
  market_line_->setToolTip(market_line_->text());
  market_line_->setVisible(closed);
}

// While the flag is set, selection_changed stays silent, so the table's own signal is not
// announced as well. The explicit call afterwards also covers a row that was selected already, for
// which the table reports no change.
void LeftColumn::select_call(int row) {
  // One callSelected, whether or not the selection changes.
  selecting_ = true;
  call_table_->select_only(row);
  selecting_ = false;
  announce_selection();
}

void LeftColumn::selection_changed() {
  if (!selecting_) announce_selection();
}

// An emptied selection emits nothing, so listeners hear only of rows that are selected.
void LeftColumn::announce_selection() {
  if (const std::optional<int> row = call_table_->first_selected_row()) emit callSelected(*row);
}

void LeftColumn::show_selected_call(const leap::CallChoice& call, const QString& line) {
  call_liquidity_->show_call(call);
  selection_label_->set_full_text(line);
  calculate_button_->setEnabled(true);
}

void LeftColumn::set_calculate_enabled(bool enabled) {
  calculate_button_->setEnabled(enabled);
}

void LeftColumn::focus_calculate() {
  calculate_button_->setFocus(Qt::OtherFocusReason);
}

// Shared by the two buttons and the Up and Down keys. Selecting the new number lets the next typed
// digit replace it.
void LeftColumn::adjust_contracts(int change) {
  contracts_entry_->setText(
      QString::number(adjusted_contract_count(contracts_entry_->text(), change)));
  contracts_entry_->setFocus(Qt::OtherFocusReason);
  contracts_entry_->selectAll();
}

// Up and Down are consumed here; other keys go on to the line edit, so Return still raises its
// returnPressed.
bool LeftColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == contracts_entry_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      adjust_contracts(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// Both the button and Return in the count field arrive here. The text is checked at this point, so
// calculateRequested carries only a count that passed; otherwise countRejected goes out without a
// value.
void LeftColumn::ask_to_calculate() {
  if (const std::optional<int> count = valid_contract_count(contracts_entry_->text())) {
    emit calculateRequested(*count);
  } else {
    emit countRejected();
  }
}

}  // namespace leap_desktop
