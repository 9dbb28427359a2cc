/*
 * Chooses between macOS wording and wording for other systems. The platform is fixed at
 * construction, by default from the build target, and the texts ask isMacOS instead of testing the
 * target again.
 */
#include "PlatformWording.h"

// Decided by the preprocessor, so the answer is constant within one build.
PlatformWording::Platform PlatformWording::hostPlatform() {
#ifdef Q_OS_MACOS
  return Platform::macOS;
#else
  return Platform::other;
#endif
}

PlatformWording::PlatformWording(Platform platform, QObject *parent)
    : QObject(parent), m_platform(platform) {}

QString PlatformWording::revealInFileManagerText() const {
  return isMacOS() ? tr("Reveal in Finder") : tr("Show in File Manager");
}

QString PlatformWording::coreMLCompilerMissingMessage(const QString &probePath) const {
  // The macOS text has no placeholder, so probePath appears only in the message for other systems.
  if (isMacOS()) {
    return tr("CoreMLCompiler not available.\nMake sure you have Xcode installed and you run "
              "\"sudo xcode-select --switch /Applications/Xcode.app/Contents/Developer/\" on a "
              "Terminal.");
  }
  // There is no Core ML compiler here: only the bundle's own launcher can be missing.
  return tr("CoreMLCompiler not available.\nThe compiler probe \"%1\" that comes with this "
            "application could not be started. Reinstall the application to restore it.")
      .arg(probePath);
}
