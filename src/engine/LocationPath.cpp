#include "engine/LocationPath.h"

#include <QCoreApplication>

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

// A name that really holds U+FFFD is refused too: it cannot be told from a
// decoding loss, and a refusal writes nothing where the user did not choose.
QString LocationPath::representationProblem(const QUrl &location) {
  const QString fullPath = path(location);
  if (!fullPath.contains(QChar::ReplacementCharacter)) {
    return {};
  }
  return QCoreApplication::translate(
             "LocationPath", "“%1” cannot be used: its name holds bytes that are not "
                             "valid in the file-name encoding (UTF-8), so the converter would be "
                             "given another name. Rename it and choose it again.")
      .arg(fullPath);
}
