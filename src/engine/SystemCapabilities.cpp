/*
 * Decides at run time on macOS, at compile time elsewhere.
 */
#include "engine/SystemCapabilities.h"

#include <QOperatingSystemVersion>

bool SystemCapabilities::supportsCompression() {
#ifdef Q_OS_MACOS
  // Compares major version first: 13.6 fails, 14.0 passes.
  return QOperatingSystemVersion::current() >=
         QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 14);
#else
  return true;
#endif
}
