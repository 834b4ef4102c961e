#ifndef LEAP_DESKTOP_CALL_TABLE_HPP
#define LEAP_DESKTOP_CALL_TABLE_HPP

#include <leap/leap.hpp>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The call table: four columns, one row per call, each row carrying its index as its id.
namespace leap_desktop {

inline constexpr int CALL_ROW_HEIGHT = 25;
inline constexpr int CALL_ROWS_SHOWN = 4;

// Headings, column ids, initial widths and behaviour; a table CALL_ROWS_SHOWN rows high.
void set_up_call_table(QTreeWidget* table);

// Columns keep their initial widths and share any extra width of the table equally.
void fit_call_columns(QTreeWidget* table);

// Appends the row with id `id` ("0", "1", ...) showing `call`.
QTreeWidgetItem* add_call_row(QTreeWidget* table, int id, const leap::CallChoice& call);

// The id of a row, as a number.
std::optional<int> call_row_id(const QTreeWidgetItem* row);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CALL_TABLE_HPP
