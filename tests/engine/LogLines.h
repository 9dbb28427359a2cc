#pragma once

#include "log/Logger.h"

#include <QMetaEnum>
#include <QStringList>

// The shared log as "<level>:<text>" lines, so a test can state the whole log
// and the level of every piece in one list.
inline QStringList logLines(const Logger &logger = Logger::shared()) {
  const QMetaEnum levels = QMetaEnum::fromType<LogLevel>();
  QStringList lines;
  for (const LogPiece &piece : logger.content()) {
    QString text = piece.text;
    text.chop(1); // the line feed every piece ends with
    lines << QString::fromLatin1(levels.valueToKey(int(piece.level))) + QLatin1Char(':') + text;
  }
  return lines;
}
