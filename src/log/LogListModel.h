#pragma once

#include "log/LogSelection.h"
#include "log/Logger.h"

#include <QAbstractListModel>
#include <QFont>
#include <QtQml/qqmlregistration.h>

// The shared log as one row per piece, for a list view. It follows the
// logger's incremental announcements, so an append or a progress update costs
// the same however long the log has grown.
class LogListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool darkPalette READ darkPalette WRITE setDarkPalette NOTIFY darkPaletteChanged)
  Q_PROPERTY(LogSelection *selection READ selection CONSTANT)
  Q_PROPERTY(QFont font READ font CONSTANT)

public:
  enum Role {
    TextRole = Qt::UserRole + 1,
    LevelRole,
    ColourRole,
    SelectionStartRole,
    SelectionEndRole,
  };
  Q_ENUM(Role)

  explicit LogListModel(QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A row's text as shown: without the piece's final line feed and with every
  // line break (also a lone carriage return) as a line feed.
  QString rowText(int row) const;

  bool darkPalette() const { return m_darkPalette; }
  void setDarkPalette(bool dark);
  LogSelection *selection() { return &m_selection; }
  // The monospaced variant of the application's body font.
  QFont font() const;

signals:
  void darkPaletteChanged();

private:
  void appendRow();
  void refreshLastRow();
  void reset();
  void refreshSelection(int firstRow, int lastRow);

  const Logger &m_logger;
  LogSelection m_selection;
  // The rows announced so far; the logger's list is already one piece ahead
  // when it announces an append.
  int m_rowCount = 0;
  bool m_darkPalette = false;
};
