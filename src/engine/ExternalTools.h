#pragma once

#include <QString>

// The two executables outside the application: the converter, found by name in
// the bundle (the directory of the running executable, never PATH), and the
// launcher through which the Core ML compiler is probed.
namespace ExternalTools {
QString bundleDirectory();
// An empty directory restores the application's own.
void setBundleDirectoryForTesting(const QString &directory);

QString converterPath();

// /usr/bin/xcrun on macOS; the bundle's stand-in elsewhere.
QString xcrunPath();
// An empty path restores the default.
void setXcrunPathForTesting(const QString &path);

// Launches "xcrun coremlcompiler version" without waiting for it. Only a failed
// launch counts: it logs "coremlcompiler not found" and returns false.
bool probeCoreMLCompiler();
} // namespace ExternalTools
