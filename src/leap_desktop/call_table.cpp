#include "leap_desktop/call_table.hpp"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <array>

#include "leap_desktop/display_text.hpp"

namespace leap_desktop {
namespace {

struct Column {
  const char* id;
  const char* heading;
  int width;
  Qt::Alignment alignment;
};

constexpr std::array<Column, 4> COLUMNS = {{
    {"strike", "Strike", 72, Qt::AlignRight | Qt::AlignVCenter},
    {"premium", "Premium", 82, Qt::AlignRight | Qt::AlignVCenter},
    {"bidask", "Bid / Ask", 105, Qt::AlignCenter},
    {"iv", "IV", 58, Qt::AlignRight | Qt::AlignVCenter},
}};
constexpr int COLUMN_COUNT = static_cast<int>(COLUMNS.size());

constexpr int ROW_ID_ROLE = Qt::UserRole;

}  // namespace

void set_up_call_table(QTreeWidget* table) {
  table->setColumnCount(COLUMN_COUNT);
  QStringList headings;
  for (const auto& column : COLUMNS) headings << QString::fromLatin1(column.heading);
  table->setHeaderLabels(headings);
  for (int i = 0; i < COLUMN_COUNT; ++i) {
    table->headerItem()->setData(i, ROW_ID_ROLE, QString::fromLatin1(COLUMNS[i].id));
    table->headerItem()->setTextAlignment(i, COLUMNS[i].alignment);
    table->header()->resizeSection(i, COLUMNS[i].width);
  }
  table->header()->setSectionsMovable(false);
  table->header()->setStretchLastSection(false);
  table->setRootIsDecorated(false);
  table->setItemsExpandable(false);
  table->setUniformRowHeights(true);
  table->setAllColumnsShowFocus(true);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table->ensurePolished();
  table->header()->ensurePolished();
  table->setFixedHeight(table->header()->sizeHint().height() + CALL_ROWS_SHOWN * CALL_ROW_HEIGHT +
                        2 * table->frameWidth());
}

void fit_call_columns(QTreeWidget* table) {
  int initial_total = 0;
  for (const auto& column : COLUMNS) initial_total += column.width;
  const int extra = std::max(0, table->viewport()->width() - initial_total);
  for (int i = 0; i < COLUMN_COUNT; ++i) {
    const int share = extra / COLUMN_COUNT + (i < extra % COLUMN_COUNT ? 1 : 0);
    table->header()->resizeSection(i, COLUMNS[i].width + share);
  }
}

QTreeWidgetItem* add_call_row(QTreeWidget* table, int id, const leap::CallChoice& call) {
  auto* row = new QTreeWidgetItem;
  row->setData(0, ROW_ID_ROLE, QString::number(id));
  const auto cells = call_row_cells(call);
  for (int i = 0; i < COLUMN_COUNT; ++i) {
    row->setText(i, cells[i]);
    row->setTextAlignment(i, COLUMNS[i].alignment);
    row->setSizeHint(i, QSize(0, CALL_ROW_HEIGHT));
  }
  table->addTopLevelItem(row);
  return row;
}

std::optional<int> call_row_id(const QTreeWidgetItem* row) {
  bool ok = false;
  const int id = row->data(0, ROW_ID_ROLE).toString().toInt(&ok);
  if (!ok) return std::nullopt;
  return id;
}

}  // namespace leap_desktop
