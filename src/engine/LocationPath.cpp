#include "engine/LocationPath.h"

QString LocationPath::path(const QUrl &location) {
  QString path =
      location.isLocalFile() ? location.toLocalFile() : location.path(QUrl::FullyDecoded);
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
    path.chop(1);
  }
  return path;
}

QString LocationPath::lastComponent(const QUrl &location) {
  const QString fullPath = path(location);
  return fullPath.mid(fullPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString LocationPath::stem(const QUrl &location) {
  const QString name = lastComponent(location);
  const qsizetype extensionStart = name.lastIndexOf(QLatin1Char('.'));
  return extensionStart > 0 ? name.left(extensionStart) : name;
}
