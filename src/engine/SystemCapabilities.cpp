#include "engine/SystemCapabilities.h"

#include <QOperatingSystemVersion>

namespace {
std::optional<bool> &compressionOverride() {
  static std::optional<bool> supported;
  return supported;
}
} // namespace

bool SystemCapabilities::supportsCompression() {
  if (compressionOverride()) {
    return *compressionOverride();
  }
#ifdef Q_OS_MACOS
  return QOperatingSystemVersion::current() >=
         QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 14);
#else
  return true;
#endif
}

void SystemCapabilities::overrideCompressionSupportForTesting(std::optional<bool> supported) {
  compressionOverride() = supported;
}
