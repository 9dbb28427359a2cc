/*
 * Holds a selection as two positions and moves them along with the model's rows. Pointer calls
 * bring the model up to date, clamp the position and go through select, whose rowsChanged makes
 * the model announce new ranges. An active selection whose ends are equal counts as none, but
 * keeps the anchor that extendTo needs.
 */
#include "log/LogSelection.h"

#include "log/LogListModel.h"

#include <QClipboard>
#include <QGuiApplication>

LogSelection::LogSelection(LogListModel &rows, QObject *parent) : QObject(parent), m_rows(rows) {
  connect(&m_rows, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int first, int last) { followInsertedRows(first, last); });
  connect(&m_rows, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex &, int first, int last) { followRemovedRows(first, last); });
}

void LogSelection::startAt(int row, int offset) {
  m_rows.update();
  const Position position = clamped(row, offset);
  select(position, position);
}

void LogSelection::extendTo(int row, int offset) {
  // The update may remove rows and so shift m_anchor, which is why it runs before the anchor is
  // read.
  m_rows.update();
  if (!m_active) {
    startAt(row, offset);
    return;
  }
  select(m_anchor, clamped(row, offset));
}

void LogSelection::selectAll() {
  m_rows.update();
  const int rowCount = m_rows.rowCount();
  if (rowCount == 0) {
    clear();
    return;
  }
  select({0, 0}, clamped(rowCount, 0));
}

void LogSelection::clear() {
  if (!m_active) {
    return;
  }
  // The ends are read first and announced after m_active is false, so a row that asks for its
  // range again gets none.
  const Position from = first();
  const Position to = last();
  const bool hadSelection = hasSelection();
  m_active = false;
  emit rowsChanged(from.row, to.row);
  if (hadSelection) {
    emit selectionChanged();
  }
}

void LogSelection::forget() {
  const bool hadSelection = hasSelection();
  m_active = false;
  if (hadSelection) {
    emit selectionChanged();
  }
}

bool LogSelection::hasSelection() const {
  return m_active && m_anchor != m_cursor;
}

std::pair<int, int> LogSelection::rangeInRow(int row) const {
  if (!hasSelection() || row < first().row || row > last().row) {
    return {0, 0};
  }
  // The last row may have been rewritten by a progress update since.
  const int length = int(m_rows.rowText(row).size());
  // From {2, 5} to {4, 3}, row 2 gives 5 to its end, row 3 its whole text and row 4 its first 3
  // characters.
  const int start = row == first().row ? std::min(first().offset, length) : 0;
  const int end = row == last().row ? std::min(last().offset, length) : length;
  return {start, std::max(start, end)};
}

QString LogSelection::selectedText() const {
  if (!hasSelection()) {
    return {};
  }
  QStringList parts;
  const int lastRow = std::min(last().row, m_rows.rowCount() - 1);
  for (int row = first().row; row <= lastRow; ++row) {
    const auto [start, end] = rangeInRow(row);
    parts << m_rows.rowText(row).mid(start, end - start);
  }
  return parts.join(QLatin1Char('\n'));
}

void LogSelection::copy() const {
  if (hasSelection()) {
    QGuiApplication::clipboard()->setText(selectedText());
  }
}

void LogSelection::followInsertedRows(int first, int last) {
  const int count = last - first + 1;
  for (Position *position : {&m_anchor, &m_cursor}) {
    // The insertion is already counted, so rowCount() - count is the old number of rows. Adding 2
    // rows after 8 tests 8 < 8 and moves nothing; a notice row put before them tests 0 < 8 and
    // moves both ends down.
    if (position->row >= first && first < m_rows.rowCount() - count) {
      position->row += count;
    }
  }
}

// A position in a removed row moves to the start of the row after them.
void LogSelection::followRemovedRows(int first, int last) {
  const bool hadSelection = hasSelection();
  const int count = last - first + 1;
  for (Position *position : {&m_anchor, &m_cursor}) {
    // Removing rows 1 to 3 takes a position in row 5 to row 2, and one in row 2 to {1, 0}. Two
    // ends in removed rows meet there, which ends the selection.
    if (position->row > last) {
      position->row -= count;
    } else if (position->row >= first) {
      *position = {first, 0};
    }
  }
  if (hadSelection && !hasSelection()) {
    emit selectionChanged();
  }
}

LogSelection::Position LogSelection::clamped(int row, int offset) const {
  const int rowCount = m_rows.rowCount();
  if (row < 0) {
    return {0, 0};
  }
  // In an empty model this leaves row -1 with no text, a position select ignores.
  if (row >= rowCount) {
    row = rowCount - 1;
    offset = -1;
  }
  const int length = int(m_rows.rowText(row).size());
  return {row, offset < 0 || offset > length ? length : offset};
}

void LogSelection::select(Position anchor, Position cursor) {
  if (m_rows.rowCount() == 0) {
    return;
  }
  const bool hadSelection = hasSelection();
  // Joins the old rows with the new, so those leaving the selection are repainted too: shrinking
  // rows 2 to 6 into 2 to 4 still reports 2 to 6.
  const int firstRow =
      m_active ? std::min(first().row, std::min(anchor, cursor).row) : std::min(anchor, cursor).row;
  const int lastRow =
      m_active ? std::max(last().row, std::max(anchor, cursor).row) : std::max(anchor, cursor).row;
  m_active = true;
  m_anchor = anchor;
  m_cursor = cursor;
  emit rowsChanged(firstRow, lastRow);
  if (hadSelection || hasSelection()) {
    emit selectionChanged();
  }
}
