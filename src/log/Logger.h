#pragma once

#include "log/LogLevel.h"
#include "log/LogPieces.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <utility>

class QQmlEngine;
class QJSEngine;

// One line of the log as a value: its text drawn in one colour.
struct LogPiece {
  QString text;
  LogLevel level = LogLevel::plain;
  bool operator==(const LogPiece &) const = default;
};

// How much of the log is kept: the newest pieces within both limits.
struct LogBound {
  qsizetype pieces = 0;
  // Characters of text (UTF-16 code units), the pieces' line feeds included.
  qsizetype characters = 0;
};

// The process-wide log: a sequence of pieces. Appends, progress redraws and the
// drops of the bound are announced together, once the event loop is free again,
// by one `changed`: a flood's thousands of lines per read cost a listener one
// call. Clearing is announced at once by `cleared`.
class Logger : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
  // The longest piece of a non-progress line; a longer line takes several pieces.
  static constexpr qsizetype longestPiece = 16 * 1024;
  // A converter that prints without end must not take the machine's memory. A
  // million lines hold any real conversion's log many times over (a flood of a
  // million lines can still be read and copied whole) for about 200 MiB; 64 Mi
  // characters (128 MiB of text) stop a few huge lines from doing the same.
  static constexpr LogBound defaultBound{1'000'000, 64 * 1024 * 1024};

  // The application uses shared(); tests may keep a log of their own. No
  // default argument: QML would build its own instance of a default-constructible
  // singleton instead of calling create().
  explicit Logger(QObject *parent);
  static Logger &shared();
  static Logger *create(QQmlEngine *, QJSEngine *);

  // Classifies a tool record by its prefix, strips the prefix and appends it.
  Q_INVOKABLE void log(const QString &line) { log(QStringView(line)); }
  void log(QStringView line);
  // The level of a tool record and its message without the record's prefix.
  static LogPiece classify(const QString &line);
  static std::pair<QStringView, LogLevel> classifiedView(QStringView line);
  Q_INVOKABLE void append(const QString &text, LogLevel level) { append(QStringView(text), level); }
  void append(QStringView text, LogLevel level);
  // Appends without the copy to standard output, for a caller that made it.
  void keep(QStringView text, LogLevel level);
  // Whether append() copies the line to standard output (when echoing at all).
  static bool echoes(QStringView text, LogLevel level) {
    return level == LogLevel::progress || !text.isEmpty();
  }
  Q_INVOKABLE void clear();

  bool isEmpty() const { return m_isEmpty; }
  bool hasPreviousContent() const { return m_progressGroupStart >= 0; }
  int pieceCount() const { return int(m_pieces.size()); }
  // A piece's text without its line feed, valid until the log next changes.
  QStringView pieceText(qsizetype index) const { return m_pieces.text(index); }
  LogLevel pieceLevel(qsizetype index) const { return m_pieces.level(index); }
  // A copy of a piece, its text ending in a line feed.
  LogPiece piece(qsizetype index) const;
  // Pieces dropped from the front to keep within the bound since the last clear.
  qint64 droppedPieceCount() const { return m_droppedPieceCount; }
  LogBound bound() const { return m_bound; }
  // Takes effect with the next append.
  void setBound(LogBound bound) { m_bound = bound; }

  QString plainText() const;
  static QColor levelColour(LogLevel level, bool darkBackground);

  // Every appended line is copied to standard output; benchmarks may silence it.
  void setEchoToStandardOutput(bool echo) { m_echo = echo; }
  bool echoesToStandardOutput() const { return m_echo; }

signals:
  void changed();
  void cleared();
  void isEmptyChanged();

private:
  void appendInParts(QStringView text, LogLevel level);
  void dropBeyondBound();
  void noteChange();
  void announceChange();
  void setEmpty(bool empty);
  void echo(QStringView text) const;

  LogPieces m_pieces;
  // Index where the running group of progress lines began; -1 when no group
  // runs. The content before it is what the log was before the group.
  qsizetype m_progressGroupStart = -1;
  bool m_isEmpty = true;
  bool m_echo = true;
  bool m_changeAnnounced = true;
  LogBound m_bound = defaultBound;
  qint64 m_droppedPieceCount = 0;
};
