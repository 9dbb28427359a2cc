#include "log/LogListModel.h"

#include <QFontDatabase>
#include <QGuiApplication>

LogListModel::LogListModel(QObject *parent)
    : QAbstractListModel(parent), m_logger(Logger::shared()), m_selection(*this, this),
      m_rowCount(int(m_logger.content().size())) {
  connect(&m_logger, &Logger::pieceAppended, this, &LogListModel::appendRow);
  connect(&m_logger, &Logger::lastPieceReplaced, this, &LogListModel::refreshLastRow);
  connect(&m_logger, &Logger::cleared, this, &LogListModel::reset);
  connect(&m_selection, &LogSelection::rowsChanged, this, &LogListModel::refreshSelection);
}

int LogListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_rowCount;
}

QVariant LogListModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
      index.row() >= m_logger.content().size()) {
    return {};
  }
  const LogPiece &piece = m_logger.content().at(index.row());
  switch (role) {
  case Qt::DisplayRole:
  case TextRole:
    return rowText(index.row());
  case LevelRole:
    return int(piece.level);
  case ColourRole:
    return Logger::levelColour(piece.level, m_darkPalette);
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
      {TextRole, "text"},
      {LevelRole, "level"},
      {ColourRole, "colour"},
      {SelectionStartRole, "selectionStart"},
      {SelectionEndRole, "selectionEnd"},
  };
}

QString LogListModel::rowText(int row) const {
  if (row < 0 || row >= m_rowCount || row >= m_logger.content().size()) {
    return {};
  }
  QString text = m_logger.content().at(row).text;
  text.chop(1);
  // A text view would draw a lone carriage return as a glyph, not a break.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void LogListModel::setDarkPalette(bool dark) {
  if (m_darkPalette == dark) {
    return;
  }
  m_darkPalette = dark;
  emit darkPaletteChanged();
  if (m_rowCount > 0) {
    emit dataChanged(index(0), index(m_rowCount - 1), {ColourRole});
  }
}

QFont LogListModel::font() const {
  QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  monospaced.setPointSizeF(QGuiApplication::font().pointSizeF());
  return monospaced;
}

void LogListModel::appendRow() {
  beginInsertRows({}, m_rowCount, m_rowCount);
  ++m_rowCount;
  endInsertRows();
}

void LogListModel::refreshLastRow() {
  const QModelIndex last = index(m_rowCount - 1);
  emit dataChanged(last, last);
}

void LogListModel::reset() {
  beginResetModel();
  m_rowCount = 0;
  m_selection.forget();
  endResetModel();
}

void LogListModel::refreshSelection(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, m_rowCount - 1);
  if (firstRow <= lastRow) {
    emit dataChanged(index(firstRow), index(lastRow), {SelectionStartRole, SelectionEndRole});
  }
}
