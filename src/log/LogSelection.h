#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <utility>

class LogListModel;

// A text selection across the rows of the log: from where the pointer was
// pressed (the anchor) to where it is now (the cursor), each a row and a
// character offset in that row's text. Rows paint the range it gives them;
// copying joins the selected parts of the rows.
class LogSelection : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A log selection belongs to its LogListModel")
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)

public:
  struct Position {
    int row = 0;
    int offset = 0;
    auto operator<=>(const Position &) const = default;
  };

  explicit LogSelection(LogListModel &rows, QObject *parent = nullptr);

  // A row before the first stands for the start of the log and one past the
  // last for its end; an offset outside a row's text (-1 for instance) for the
  // end of that row.
  Q_INVOKABLE void startAt(int row, int offset);
  Q_INVOKABLE void extendTo(int row, int offset);
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void clear();

  Q_INVOKABLE QString selectedText() const;
  // Puts the selected text on the clipboard; without a selection the
  // clipboard keeps what it holds.
  Q_INVOKABLE void copy() const;

  bool hasSelection() const;
  // The selected characters of a row, [first, second); (0, 0) when none.
  std::pair<int, int> rangeInRow(int row) const;

  // The rows were reset: the selection is gone without repainting any row.
  void forget();

signals:
  void selectionChanged();
  // The rows whose painted range may have changed.
  void rowsChanged(int firstRow, int lastRow);

private:
  // The selection stays on its text when rows come or go before it.
  void followInsertedRows(int first, int last);
  void followRemovedRows(int first, int last);
  Position clamped(int row, int offset) const;
  Position first() const { return std::min(m_anchor, m_cursor); }
  Position last() const { return std::max(m_anchor, m_cursor); }
  void select(Position anchor, Position cursor);

  LogListModel &m_rows;
  bool m_active = false;
  Position m_anchor;
  Position m_cursor;
};
