/*
 * Compares what the rows show, kept as a first piece, a row count and a notice count, with the
 * logger's totals and announces the difference as model signals. Logger changes arrive in
 * followChange, which updates at once or arms the timer; both ways lead to bringUpToDate. Texts
 * and levels are read from the logger on demand, so pieceIndex must translate rows even between
 * updates.
 */
#include "log/LogListModel.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <limits>

LogListModel::LogListModel(QObject *parent)
    : QAbstractListModel(parent), m_logger(Logger::shared()), m_selection(*this, this),
      m_firstPiece(m_logger.droppedPieceCount()), m_pieceRows(m_logger.pieceCount()),
      m_noticeCount(m_logger.droppedPieceCount()) {
  m_updateTimer.setSingleShot(true);
  connect(&m_updateTimer, &QTimer::timeout, this, &LogListModel::followLogger);
  connect(&m_logger, &Logger::changed, this, &LogListModel::followChange);
  connect(&m_logger, &Logger::cleared, this, &LogListModel::reset);
  // The shared logger may already hold lines; without this text the first update would report
  // their last row as rewritten.
  m_lastRowText = lastPieceRowText();
  connect(&m_selection, &LogSelection::rowsChanged, this, &LogListModel::refreshSelection);
}

int LogListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : noticeRows() + m_pieceRows;
}

QVariant LogListModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const qint64 piece = pieceIndex(index.row());
  const bool isNotice = index.row() < noticeRows();
  // A piece dropped since the last update has no level to read, so its row falls back to plain, as
  // the notice does.
  const LogLevel level = !isNotice && piece >= 0 && piece < m_logger.pieceCount()
                             ? m_logger.pieceLevel(piece)
                             : LogLevel::plain;
  switch (role) {
  case Qt::DisplayRole:
  case TextRole:
    return rowText(index.row());
  case LevelRole:
    return int(level);
  case ColourRole:
    return Logger::levelColour(level, m_darkPalette);
  case SelectionStartRole:
    return m_selection.rangeInRow(index.row()).first;
  case SelectionEndRole:
    return m_selection.rangeInRow(index.row()).second;
  default:
    return {};
  }
}

QHash<int, QByteArray> LogListModel::roleNames() const {
  return {
      {TextRole, "line"},
      {LevelRole, "level"},
      {ColourRole, "colour"},
      {SelectionStartRole, "selectionStart"},
      {SelectionEndRole, "selectionEnd"},
  };
}

QString LogListModel::rowText(int row) const {
  if (row < 0 || row >= rowCount()) {
    return {};
  }
  if (row < noticeRows()) {
    return droppedNotice(m_noticeCount);
  }
  const qint64 piece = pieceIndex(row);
  if (piece < 0 || piece >= m_logger.pieceCount()) {
    return {};
  }
  QString text = m_logger.pieceText(piece).toString();
  // A text view would draw a lone carriage return as a glyph, not a break.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Runs after the pairs are replaced; in the other order a pair would become two line breaks.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString LogListModel::droppedNotice(qint64 count) {
  return count == 1 ? tr("1 earlier line is no longer shown")
                    : tr("%1 earlier lines are no longer shown").arg(count);
}

// Rows count from the first piece shown, the logger from the first piece it still holds. With
// m_firstPiece 100, a notice row and 102 pieces dropped, row 5 is 100 + 4 - 102 = 2, while row 1
// gives -2, a piece already gone.
qint64 LogListModel::pieceIndex(int row) const {
  return m_firstPiece + (row - noticeRows()) - m_logger.droppedPieceCount();
}

void LogListModel::setDarkPalette(bool dark) {
  if (m_darkPalette == dark) {
    return;
  }
  m_darkPalette = dark;
  emit darkPaletteChanged();
  if (rowCount() > 0) {
    emit dataChanged(index(0), index(rowCount() - 1), {ColourRole});
  }
}

void LogListModel::setRowsOnScreen(int rows) {
  if (m_rowsOnScreen == rows) {
    return;
  }
  m_rowsOnScreen = rows;
  emit rowsOnScreenChanged();
}

QFont LogListModel::font() const {
  QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  monospaced.setPointSizeF(QGuiApplication::font().pointSizeF());
  return monospaced;
}

void LogListModel::followChange() {
  const bool afterQuietFrame = !m_sinceUpdate.isValid() || m_sinceUpdate.elapsed() >= frameInterval;
  if (afterQuietFrame && !m_updateTimer.isActive()) {
    followLogger();
  } else {
    scheduleUpdate();
  }
}

void LogListModel::scheduleUpdate() {
  if (m_updateTimer.isActive()) {
    return;
  }
  // Only the rest of the interval is waited out: 5 ms after an update the timer is set to 11 ms.
  const qint64 sinceUpdate = m_sinceUpdate.isValid() ? m_sinceUpdate.elapsed() : frameInterval;
  m_updateTimer.start(int(std::max<qint64>(0, frameInterval - sinceUpdate)));
}

void LogListModel::update() {
  bringUpToDate(std::numeric_limits<qint64>::max());
}

void LogListModel::followLogger() {
  // With 40 rows on screen and 30 in the model, up to 12 are added; once there are 42, the next
  // update adds all the rest.
  bringUpToDate(rowCount() < m_rowsOnScreen ? newRowsPerUpdate
                                            : std::numeric_limits<qint64>::max());
}

// The last row is compared before the insertion, while it is still the one m_lastRowText
// describes; afterwards the final row would be a new piece and the rewritten one would keep its
// old text on screen. Rows held back by maxNewRows come with another timed update.
void LogListModel::bringUpToDate(qint64 maxNewRows) {
  m_updateTimer.stop();
  m_sinceUpdate.start();
  removeDroppedRows();
  refreshReplacedLastRow();
  const bool upToDate = insertAppendedRows(maxNewRows);
  m_lastRowText = lastPieceRowText();
  if (!upToDate) {
    scheduleUpdate();
  }
}

// Only the log's last piece is ever rewritten (a progress redraw), and it can
// have been the last row as of the previous update even when pieces came after.
void LogListModel::refreshReplacedLastRow() {
  if (m_pieceRows > 0 && lastPieceRowText() != m_lastRowText) {
    const QModelIndex last = index(rowCount() - 1);
    emit dataChanged(last, last);
  }
}

QString LogListModel::lastPieceRowText() const {
  return m_pieceRows > 0 ? rowText(rowCount() - 1) : QString();
}

void LogListModel::removeDroppedRows() {
  const qint64 dropped = m_logger.droppedPieceCount();
  if (dropped <= m_firstPiece) {
    return;
  }
  // Drops can outrun the rows: with 30 piece rows and 50 pieces dropped since, 30 rows are removed
  // and m_firstPiece then skips the other 20.
  const int removed = int(std::min<qint64>(dropped - m_firstPiece, m_pieceRows));
  if (removed > 0) {
    beginRemoveRows({}, noticeRows(), noticeRows() + removed - 1);
    m_pieceRows -= removed;
    m_firstPiece += removed;
    endRemoveRows();
  }
  // Pieces appended and dropped between two updates were never shown.
  m_firstPiece = dropped;
  if (m_noticeCount > 0) {
    m_noticeCount = dropped;
    emit dataChanged(index(0), index(0), {TextRole, Qt::DisplayRole});
  } else {
    beginInsertRows({}, 0, 0);
    m_noticeCount = dropped;
    endInsertRows();
  }
}

bool LogListModel::insertAppendedRows(qint64 maxNewRows) {
  // The absolute end of the log less that of the rows: 100 dropped and 50 held, against 30 rows
  // starting at piece 100, leave 20. A limit of 12 inserts 12 and returns false.
  const qint64 appended =
      m_logger.droppedPieceCount() + m_logger.pieceCount() - (m_firstPiece + m_pieceRows);
  const qint64 inserted = std::min(appended, maxNewRows);
  if (inserted > 0) {
    beginInsertRows({}, rowCount(), rowCount() + int(inserted) - 1);
    m_pieceRows += int(inserted);
    endInsertRows();
  }
  return inserted == appended || appended <= 0;
}

void LogListModel::reset() {
  beginResetModel();
  m_updateTimer.stop();
  m_firstPiece = 0;
  m_pieceRows = 0;
  m_noticeCount = 0;
  m_lastRowText.clear();
  // Unlike clear(), this emits no rowsChanged, which would send dataChanged in the middle of the
  // reset.
  m_selection.forget();
  endResetModel();
}

void LogListModel::refreshSelection(int firstRow, int lastRow) {
  // After a removal a selection position can lie one past the last row, where index() is invalid.
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, rowCount() - 1);
  if (firstRow <= lastRow) {
    emit dataChanged(index(firstRow), index(lastRow), {SelectionStartRole, SelectionEndRole});
  }
}
