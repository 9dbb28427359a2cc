#include "engine/ExternalTools.h"

#include "log/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

ExternalTools ExternalTools::ofApplication() {
  return inBundle(QCoreApplication::applicationDirPath());
}

ExternalTools ExternalTools::inBundle(const QString &bundleDirectory) {
#ifdef Q_OS_MACOS
  return {bundleDirectory, QStringLiteral("/usr/bin/xcrun")};
#else
  // No Core ML compiler exists here; the bundle carries a stand-in launcher.
  return {bundleDirectory, QDir(bundleDirectory).filePath(QStringLiteral("xcrun"))};
#endif
}

QString ExternalTools::converterPath() const {
  return QDir(bundleDirectory).filePath(QStringLiteral("BrevantoTools"));
}

bool ExternalTools::probeCoreMLCompiler(Logger &logger) const {
  // Only the launch matters: a launcher that runs but finds no compiler still
  // counts, so nothing is awaited or read.
  if (QProcess::startDetached(xcrunPath,
                              {QStringLiteral("coremlcompiler"), QStringLiteral("version")})) {
    return true;
  }
  logger.log(QStringLiteral("coremlcompiler not found"));
  return false;
}
