#pragma once

#include <QString>

class Logger;

// The two executables outside the application: the converter, found by name in
// the bundle (the directory of the running executable, never PATH), and the
// launcher through which the Core ML compiler is probed. The application uses
// ofApplication(); a test hands its runs a bundle of its own.
struct ExternalTools {
  QString bundleDirectory;
  // /usr/bin/xcrun on macOS; the bundle's stand-in elsewhere.
  QString xcrunPath;

  static ExternalTools ofApplication();
  // The tools of a bundle in another directory, with its stand-in launcher off macOS.
  static ExternalTools inBundle(const QString &bundleDirectory);

  QString converterPath() const;

  // Launches "xcrun coremlcompiler version" without waiting for it. Only a failed
  // launch counts: it logs "coremlcompiler not found" and returns false.
  bool probeCoreMLCompiler(Logger &logger) const;
};
