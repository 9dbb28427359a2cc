#pragma once

#include "log/Logger.h"

#include <QMetaEnum>
#include <QStringList>

// The shared log as "<level>:<text>" lines, so a test can state the whole log
// and the level of every piece in one list.
inline QStringList logLines(const Logger &logger = Logger::shared()) {
  const QMetaEnum levels = QMetaEnum::fromType<LogLevel>();
  QStringList lines;
  for (qsizetype index = 0; index < logger.pieceCount(); ++index) {
    lines << QString::fromLatin1(levels.valueToKey(int(logger.pieceLevel(index)))) +
                 QLatin1Char(':') + logger.pieceText(index).toString();
  }
  return lines;
}
