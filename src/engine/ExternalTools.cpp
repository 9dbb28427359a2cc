#include "engine/ExternalTools.h"

#include "log/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

QString &bundleDirectoryOverride() {
  static QString directory;
  return directory;
}

QString &xcrunPathOverride() {
  static QString path;
  return path;
}

} // namespace

QString ExternalTools::bundleDirectory() {
  return bundleDirectoryOverride().isEmpty() ? QCoreApplication::applicationDirPath()
                                             : bundleDirectoryOverride();
}

void ExternalTools::setBundleDirectoryForTesting(const QString &directory) {
  bundleDirectoryOverride() = directory;
}

QString ExternalTools::converterPath() {
  return QDir(bundleDirectory()).filePath(QStringLiteral("BrevantoTools"));
}

QString ExternalTools::xcrunPath() {
  if (!xcrunPathOverride().isEmpty()) {
    return xcrunPathOverride();
  }
#ifdef Q_OS_MACOS
  return QStringLiteral("/usr/bin/xcrun");
#else
  // No Core ML compiler exists here; the bundle carries a stand-in launcher.
  return QDir(bundleDirectory()).filePath(QStringLiteral("xcrun"));
#endif
}

void ExternalTools::setXcrunPathForTesting(const QString &path) {
  xcrunPathOverride() = path;
}

bool ExternalTools::probeCoreMLCompiler() {
  // Only the launch matters: a launcher that runs but finds no compiler still
  // counts, so nothing is awaited or read.
  if (QProcess::startDetached(xcrunPath(),
                              {QStringLiteral("coremlcompiler"), QStringLiteral("version")})) {
    return true;
  }
  Logger::shared().log(QStringLiteral("coremlcompiler not found"));
  return false;
}
