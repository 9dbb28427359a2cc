/*
 * Formats milliseconds as translated text, in one of three forms chosen by length.
 */
#include "engine/DurationText.h"

#include <QCoreApplication>

QString durationText(qint64 milliseconds) {
  const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
  if (seconds < 60) {
    return QCoreApplication::translate("DurationText", "%1 s").arg(seconds);
  }
  if (seconds < 3600) {
    return QCoreApplication::translate("DurationText", "%1 min %2 s")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  // Leftover seconds are dropped: 3825 s gives 1 h, and 225 / 60 = 3 is padded to "03".
  return QCoreApplication::translate("DurationText", "%1 h %2 min")
      .arg(seconds / 3600)
      .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}
