#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

// The process-wide log. The content is a sequence of pieces and every change is
// announced incrementally (appended, last piece replaced, cleared) so a view can
// follow a log of any length in constant time per line.
class Logger : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
  Q_PROPERTY(int pieceCount READ pieceCount NOTIFY changed)

public:
  // The longest piece of a non-progress line; a longer line takes several pieces.
  static constexpr qsizetype longestPiece = 16 * 1024;

  // The application uses shared(); tests may keep a log of their own. No
  // default argument: QML would build its own instance of a default-constructible
  // singleton instead of calling create().
  explicit Logger(QObject *parent);
  static Logger &shared();
  static Logger *create(QQmlEngine *, QJSEngine *);

  // Classifies a tool record by its prefix, strips the prefix and appends it.
  Q_INVOKABLE void log(const QString &line);
  // The level of a tool record and its message without the record's prefix.
  static LogPiece classify(const QString &line);
  Q_INVOKABLE void append(const QString &text, LogLevel level);
  Q_INVOKABLE void clear();

  bool isEmpty() const { return m_isEmpty; }
  bool hasPreviousContent() const { return m_progressGroupStart >= 0; }
  const QList<LogPiece> &content() const { return m_content; }
  int pieceCount() const { return int(m_content.size()); }

  // The whole log as HTML, for a view that is built from scratch.
  QString styledText(bool darkBackground = false) const;
  QString plainText() const;
  static QColor levelColour(LogLevel level, bool darkBackground);

  // Every appended line is copied to standard output; benchmarks may silence it.
  void setEchoToStandardOutput(bool echo) { m_echo = echo; }

signals:
  void aboutToChange();
  void pieceAppended(const LogPiece &piece);
  void lastPieceReplaced(const LogPiece &piece);
  void cleared();
  void changed();

private:
  void appendPiece(LogPiece piece);
  void appendInParts(const QString &text, LogLevel level);
  void replaceLastPiece(LogPiece piece);
  void echo(const QString &text) const;

  QList<LogPiece> m_content;
  // Index where the running group of progress lines began; -1 when no group
  // runs. The content before it is what the log was before the group.
  qsizetype m_progressGroupStart = -1;
  bool m_isEmpty = true;
  bool m_echo = true;
};
