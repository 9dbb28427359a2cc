#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <deque>

class QQmlEngine;
class QJSEngine;

namespace LogLevels {
Q_NAMESPACE
QML_NAMED_ELEMENT(LogLevel)
enum class LogLevel { plain, info, warning, error, progress };
Q_ENUM_NS(LogLevel)
} // namespace LogLevels
using LogLevel = LogLevels::LogLevel;

// One appended line: its text (ending in a line feed) drawn in one colour.
struct LogPiece {
  QString text;
  LogLevel level = LogLevel::plain;
  bool operator==(const LogPiece &) const = default;
};

// Pieces in blocks: appending never moves the pieces kept, so a long log grows
// without the pauses of copying it whole, and the oldest leave cheaply.
using LogContent = std::deque<LogPiece>;

// How much of the log is kept: the newest pieces within both limits.
struct LogBound {
  qsizetype pieces = 0;
  // Characters of text (UTF-16 code units), the pieces' line feeds included.
  qsizetype characters = 0;
};

// The process-wide log. The content is a sequence of pieces and every change is
// announced incrementally (appended, last piece replaced, oldest dropped,
// cleared) so a view can follow a log of any length in constant time per line.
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
  Q_INVOKABLE void append(const QString &text, LogLevel level) { append(QStringView(text), level); }
  void append(QStringView text, LogLevel level);
  Q_INVOKABLE void clear();

  bool isEmpty() const { return m_isEmpty; }
  bool hasPreviousContent() const { return m_progressGroupStart >= 0; }
  const LogContent &content() const { return m_content; }
  int pieceCount() const { return int(m_content.size()); }
  // Pieces dropped from the front to keep within the bound since the last clear.
  qint64 droppedPieceCount() const { return m_droppedPieceCount; }
  LogBound bound() const { return m_bound; }
  // Takes effect with the next append.
  void setBound(LogBound bound) { m_bound = bound; }

  QString plainText() const;
  static QColor levelColour(LogLevel level, bool darkBackground);

  // Every appended line is copied to standard output; benchmarks may silence it.
  void setEchoToStandardOutput(bool echo) { m_echo = echo; }

signals:
  void aboutToChange();
  void pieceAppended(const LogPiece &piece);
  void lastPieceReplaced(const LogPiece &piece);
  void oldestPiecesDropped(qsizetype count);
  void cleared();
  void changed();
  void isEmptyChanged();

private:
  void appendPiece(LogPiece piece);
  void appendInParts(QStringView text, LogLevel level);
  void replaceLastPiece(LogPiece piece);
  void dropBeyondBound();
  void setEmpty(bool empty);
  void echo(QStringView text) const;

  LogContent m_content;
  // Index where the running group of progress lines began; -1 when no group
  // runs. The content before it is what the log was before the group.
  qsizetype m_progressGroupStart = -1;
  bool m_isEmpty = true;
  bool m_echo = true;
  LogBound m_bound = defaultBound;
  qsizetype m_characterCount = 0;
  qint64 m_droppedPieceCount = 0;
};
