#include "log/Logger.h"

#include "log/Latin1Prefix.h"
#include "log/StandardOutputWriter.h"

#include <QQmlEngine>
#include <array>

namespace {

struct RecordRule {
  QLatin1StringView prefix; // the level and its colon
  LogLevel level;
};

const std::array<RecordRule, 3> recordRules{{
    {QLatin1StringView("INFO:"), LogLevel::info},
    {QLatin1StringView("WARNING:"), LogLevel::warning},
    {QLatin1StringView("ERROR:"), LogLevel::error},
}};

bool isAsciiSpace(QChar character) {
  return character == u' ' || (character >= u'\t' && character <= u'\r');
}

// The length of the record's own prefix: level, colon, logger name (which holds
// no colon and no white space) and the colon after it; 0 when the line has no
// logger name. The message's own colons stay. Checked by hand: a regular
// expression per line was a large part of a flood's cost.
qsizetype recordPrefixLength(QStringView line, QLatin1StringView level) {
  for (qsizetype index = level.size(); index < line.size(); ++index) {
    if (line[index] == u':') {
      return index + 1;
    }
    if (isAsciiSpace(line[index])) {
      return 0;
    }
  }
  return 0;
}

} // namespace

// The message of a record and its level, without copying the text.
std::pair<QStringView, LogLevel> Logger::classifiedView(QStringView line) {
  for (const RecordRule &rule : recordRules) {
    if (startsWithLatin1(line, rule.prefix)) {
      return {line.sliced(recordPrefixLength(line, rule.prefix)), rule.level};
    }
  }
  return {line, LogLevel::plain};
}

Logger::Logger(QObject *parent) : QObject(parent) {}

Logger &Logger::shared() {
  static Logger instance(nullptr); // thread-safe one-time construction
  return instance;
}

Logger *Logger::create(QQmlEngine *, QJSEngine *) {
  Logger *logger = &shared();
  QQmlEngine::setObjectOwnership(logger, QQmlEngine::CppOwnership);
  return logger;
}

LogPiece Logger::classify(const QString &line) {
  const auto [message, level] = classifiedView(line);
  return {message.toString(), level};
}

void Logger::log(QStringView line) {
  const auto [message, level] = classifiedView(line);
  append(message, level);
}

void Logger::append(QStringView text, LogLevel level) {
  keep(text, level);
  if (echoes(text, level)) {
    echo(text);
  }
}

void Logger::keep(QStringView text, LogLevel level) {
  if (level == LogLevel::progress) {
    if (m_progressGroupStart < 0) {
      m_progressGroupStart = pieceCount();
    }
    if (pieceCount() > m_progressGroupStart) {
      m_pieces.replaceLast(text, level);
    } else {
      m_pieces.append(text, level);
    }
    setEmpty(false);
    noteChange();
    dropBeyondBound();
  } else {
    m_progressGroupStart = -1;
    if (text.isEmpty()) {
      return;
    }
    appendInParts(text, level);
  }
}

// Laying out one row costs more than linearly in its length: a line of some
// hundred thousand characters froze the log view for seconds. Such a line is
// shown as consecutive rows of a bounded length.
void Logger::appendInParts(QStringView text, LogLevel level) {
  qsizetype start = 0;
  while (text.size() - start > longestPiece) {
    qsizetype length = longestPiece;
    if (text.at(start + length - 1).isHighSurrogate()) {
      --length;
    }
    m_pieces.append(text.sliced(start, length), level);
    start += length;
  }
  m_pieces.append(text.sliced(start), level);
  setEmpty(false);
  noteChange();
  dropBeyondBound();
}

// The newest piece always stays, however long it is.
void Logger::dropBeyondBound() {
  qsizetype count = 0;
  qsizetype characters = m_pieces.characterCount();
  const qsizetype last = pieceCount() - 1;
  while (count < last &&
         (pieceCount() - count > m_bound.pieces || characters > m_bound.characters)) {
    characters -= m_pieces.text(count).size() + 1;
    ++count;
  }
  if (count == 0) {
    return;
  }
  m_pieces.dropFirst(count);
  m_droppedPieceCount += count;
  if (m_progressGroupStart >= 0) {
    m_progressGroupStart = std::max<qsizetype>(m_progressGroupStart - count, 0);
  }
}

void Logger::clear() {
  m_pieces.clear();
  m_progressGroupStart = -1;
  m_droppedPieceCount = 0;
  setEmpty(true);
  emit cleared();
}

void Logger::noteChange() {
  if (m_changeAnnounced) {
    m_changeAnnounced = false;
    QMetaObject::invokeMethod(this, &Logger::announceChange, Qt::QueuedConnection);
  }
}

void Logger::announceChange() {
  m_changeAnnounced = true;
  emit changed();
}

void Logger::setEmpty(bool empty) {
  if (m_isEmpty != empty) {
    m_isEmpty = empty;
    emit isEmptyChanged();
  }
}

void Logger::echo(QStringView text) const {
  if (!m_echo) {
    return;
  }
  StandardOutputWriter::shared().writeLine(text);
}

QColor Logger::levelColour(LogLevel level, bool darkBackground) {
  switch (level) {
  case LogLevel::plain:
    return darkBackground ? QColor(0x98, 0x98, 0x9d) : QColor(0x6e, 0x6e, 0x73);
  case LogLevel::info:
    return darkBackground ? QColor(0x40, 0x9c, 0xff) : QColor(0x00, 0x62, 0xcc);
  case LogLevel::warning:
    return darkBackground ? QColor(0xff, 0xa6, 0x2b) : QColor(0xb8, 0x5c, 0x00);
  case LogLevel::error:
    return darkBackground ? QColor(0xff, 0x5f, 0x57) : QColor(0xc4, 0x1e, 0x1e);
  case LogLevel::progress:
    return darkBackground ? QColor(0x4c, 0xd9, 0x64) : QColor(0x1b, 0x7f, 0x37);
  }
  return {};
}

LogPiece Logger::piece(qsizetype index) const {
  const QStringView text = pieceText(index);
  QString line;
  line.reserve(text.size() + 1);
  line.append(text).append(QLatin1Char('\n'));
  return {line, pieceLevel(index)};
}

QString Logger::plainText() const {
  QString text;
  text.reserve(m_pieces.characterCount());
  for (qsizetype index = 0; index < pieceCount(); ++index) {
    text.append(pieceText(index)).append(QLatin1Char('\n'));
  }
  return text;
}
