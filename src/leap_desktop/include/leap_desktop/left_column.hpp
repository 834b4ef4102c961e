#ifndef LEAP_DESKTOP_LEFT_COLUMN_HPP
#define LEAP_DESKTOP_LEFT_COLUMN_HPP

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QTimer>
#include <leap/leap.hpp>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace leap_desktop {

class CallLiquidityLine;
class CallTable;
class CallTableModel;
class StatusLine;

// One entry of the expiration list: the date it stands for and the label the user reads.
struct ExpirationChoice {
  QString date;  // "YYYY-MM-DD"
  QString label;
};

// The window's left column, the frame "controls": ticker entry and Load, the price line, the
// expiration list, the call table with its liquidity line, the contract count with - and +, and
// the calculate button. It shows what the window gives it and says what the user asked for; the
// window holds the symbol, the calls and the selection, and runs the loads.
//
// Children: "ticker_entry", "load_button", "price_label", "expiration_combo", "contract_table"
// (its scroll bar "scroll"), "market_line" (only while the market is not open), "call_liquidity",
// "selection_label", "minus_button", "contracts_entry", "plus_button", "calculate_button".
class LeftColumn final : public QFrame {
  Q_OBJECT

 public:
  explicit LeftColumn(QWidget* parent = nullptr);

  // ---- Ticker ----
  void set_ticker_text(const QString& text);
  // The entry takes the keyboard with its text selected, so typing replaces it.
  void focus_ticker();
  // A ticker load under way: Load is disabled (Return in the entry still asks for a load).
  void set_loading(bool active);

  // ---- Price line ----
  void show_status(const QString& text);
  // A loading line; once the load has waited a few seconds it also counts them.
  void show_waiting(const QString& text);
  // The whole text of the line, however much of it fits.
  QString status_text() const;

  // ---- Expirations ----
  // A new ticker loads: the list empties and is disabled, still showing its label.
  void empty_expirations();
  // Nothing is listed any more: the list stops showing the label too.
  void forget_expiration_label();
  // The list offers `choices`, enabled, showing entry `shown` (when there is one).
  void fill_expirations(const std::vector<ExpirationChoice>& choices, int shown);
  // The date of the entry the list shows, if any.
  std::optional<QString> shown_expiration() const;
  std::optional<int> shown_expiration_index() const;
  std::optional<int> index_of_expiration(const QString& date) const;
  // Shows entry `index` without asking for its chain.
  void show_expiration(int index);
  bool expirations_enabled() const;
  // A chain loads: the list is disabled, and gets the keyboard back in release_expirations
  // when it had it.
  void hold_expirations();
  void release_expirations();

  // ---- Calls ----
  // The table empties; no call is selected and calculating waits for one.
  void clear_calls();
  // The table lists `calls` and selects `selected_row` when given; with a context, each call's
  // quote is judged (see CallTableModel::set_calls).
  void fill_calls(std::vector<leap::CallChoice> calls, std::optional<int> selected_row,
                  std::optional<leap::QuoteContext> context = std::nullopt);
  // The line above the call table says when the market is not open; an open or unknown state
  // hides it.
  void show_market_state(const std::optional<std::string>& state);
  // Makes `row` the only selected row; callSelected says so even when it already was.
  void select_call(int row);
  // The call the window took as selected, and the line that names it; calculating can start.
  void show_selected_call(const leap::CallChoice& call, const QString& line);

  // ---- Calculation ----
  void set_calculate_enabled(bool enabled);
  void focus_calculate();

 signals:
  // Return in the ticker entry (also while Load is disabled) or Load, with the text as typed.
  void loadRequested(const QString& typed);
  // The user picked an expiration in the list.
  void expirationChosen(const QString& date);
  // The table's selection now starts at `row`.
  void callSelected(int row);
  // Calculate or Return in the count, with a count the core accepts; countRejected otherwise.
  void calculateRequested(int contracts);
  void countRejected();

 protected:
  // Up and Down in the contract count step it as - and + do.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_ticker_section(QBoxLayout* column);
  void build_expiration_section(QBoxLayout* column);
  void build_call_section(QBoxLayout* column);
  QWidget* build_action_card();

  void selection_changed();
  void announce_selection();
  void adjust_contracts(int change);
  void ask_to_calculate();
  void show_waited_time();

  QLineEdit* ticker_entry_ = nullptr;
  QPushButton* load_button_ = nullptr;
  StatusLine* price_label_ = nullptr;
  QComboBox* expiration_combo_ = nullptr;
  CallTableModel* call_model_ = nullptr;
  CallTable* call_table_ = nullptr;
  CallLiquidityLine* call_liquidity_ = nullptr;
  QLabel* market_line_ = nullptr;
  StatusLine* selection_label_ = nullptr;
  QLineEdit* contracts_entry_ = nullptr;
  QPushButton* calculate_button_ = nullptr;

  bool selecting_ = false;                    // select_call is at work and says so itself
  bool expiration_focus_to_restore_ = false;  // the list had the keyboard when its load began
  QString loading_line_;                      // the loading line now shown, while a load waits
  QElapsedTimer loading_since_;
  QTimer waiting_clock_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LEFT_COLUMN_HPP
