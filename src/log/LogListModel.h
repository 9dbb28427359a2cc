#pragma once

#include "log/LogSelection.h"
#include "log/Logger.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The shared log as one row per piece, for a list view, and a first row saying
// how many earlier pieces the logger's bound has dropped. It follows the logger
// incrementally and at most once per frame: a flood's appends, drops and progress
// redraws between two frames reach the view as one insertion, one removal and
// one row change, so the view lays out each line once however fast it arrives.
class LogListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool darkPalette READ darkPalette WRITE setDarkPalette NOTIFY darkPaletteChanged)
  Q_PROPERTY(LogSelection *selection READ selection CONSTANT)
  Q_PROPERTY(QFont font READ font CONSTANT)
  Q_PROPERTY(int rowsOnScreen READ rowsOnScreen WRITE setRowsOnScreen NOTIFY rowsOnScreenChanged)

public:
  enum Role {
    TextRole = Qt::UserRole + 1,
    LevelRole,
    ColourRole,
    SelectionStartRole,
    SelectionEndRole,
  };
  Q_ENUM(Role)

  // The first change after a quiet frame reaches the view in the turn the
  // logger announces it (which follows every append of the turn before): any
  // wait here only delays the frame that shows a run's first lines. During a
  // flood the view gets one update a frame, so it draws one frame per update
  // instead of as many as it can.
  static constexpr int frameInterval = 16;
  // A view creates an item for each row beyond the most it has shown, which
  // costs several times more than showing another line in an item it has. Until
  // the rows fill the screen, an update adds at most this many, so a flood that
  // reaches a short log builds its first screen over a few frames, each showing
  // the log's first lines whole.
  static constexpr int newRowsPerUpdate = 12;

  explicit LogListModel(QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A row's text as shown: without the piece's final line feed and with every
  // line break (also a lone carriage return) as a line feed.
  QString rowText(int row) const;

  // Brings the rows up to date with the logger at once, without waiting for the
  // next update (a selection needs the rows the user sees).
  Q_INVOKABLE void update();
  static QString droppedNotice(qint64 count);

  bool darkPalette() const { return m_darkPalette; }
  void setDarkPalette(bool dark);
  // How many rows the view shows at once; 0 (the default) adds every row at once.
  int rowsOnScreen() const { return m_rowsOnScreen; }
  void setRowsOnScreen(int rows);
  LogSelection *selection() { return &m_selection; }
  // The monospaced variant of the application's body font.
  QFont font() const;

signals:
  void darkPaletteChanged();
  void rowsOnScreenChanged();

private:
  int noticeRows() const { return m_noticeCount > 0 ? 1 : 0; }
  // The logger's index of a piece row; outside its content when the logger has
  // dropped the piece since the last update.
  qint64 pieceIndex(int row) const;
  // The logger changed: the rows follow at once after a quiet frame, otherwise
  // at the end of the frame.
  void followChange();
  void scheduleUpdate();
  // An update on the timer: while the rows do not fill the screen, it adds a
  // few and comes back for the rest.
  void followLogger();
  void bringUpToDate(qint64 maxNewRows);
  void removeDroppedRows();
  void refreshReplacedLastRow();
  QString lastPieceRowText() const;
  // True when the rows now show every appended piece.
  bool insertAppendedRows(qint64 maxNewRows);
  void reset();
  void refreshSelection(int firstRow, int lastRow);

  const Logger &m_logger;
  LogSelection m_selection;
  QTimer m_updateTimer;
  QElapsedTimer m_sinceUpdate;
  // What the rows show as of the last update: the logger's absolute index
  // (dropped pieces counted) of the first piece row, and the piece rows.
  qint64 m_firstPiece = 0;
  int m_pieceRows = 0;
  // The dropped pieces the first row speaks of; no such row while zero.
  qint64 m_noticeCount = 0;
  // The last piece row's text as of the last update.
  QString m_lastRowText;
  bool m_darkPalette = false;
  int m_rowsOnScreen = 0;
};
