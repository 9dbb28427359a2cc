/*
 * Turns a progress fraction into an Update signal on the session bus, and stays quiet while the
 * rounded value equals the one remembered from the previous call. The macOS branch only remembers
 * the value.
 */
#include "platform/TaskbarProgress.h"

#include <QGuiApplication>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#ifndef Q_OS_MACOS
#include <QDBusMessage>

TaskbarProgress::TaskbarProgress(QObject *parent)
    : TaskbarProgress(QDBusConnection::sessionBus(), parent) {}

TaskbarProgress::TaskbarProgress(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {}

void TaskbarProgress::show(std::optional<double> fraction) {
  if (fraction) {
    // Steps of a tenth of a percent: finer changes are not worth a signal.
    fraction = std::round(std::clamp(*fraction, 0.0, 1.0) * 1000.0) / 1000.0;
  }
  // Compared after rounding: 0.5001 and 0.5004 both become 0.5, so the second call ends here. Two
  // empty values are equal as well.
  if (fraction == m_shown) {
    return;
  }
  m_shown = fraction;
  if (!m_bus.isConnected()) {
    return;
  }
  QDBusMessage update = QDBusMessage::createSignal(
      QStringLiteral("/com/brevanto/ModelConverter"),
      QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  // An empty fraction still sends a number, 0.0, but with progress-visible false.
  const QVariantMap properties{{QStringLiteral("progress"), fraction.value_or(0.0)},
                               {QStringLiteral("progress-visible"), fraction.has_value()}};
  update << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
         << properties;
  m_bus.send(update);
}

#else

TaskbarProgress::TaskbarProgress(QObject *parent) : QObject(parent) {}

// The dock tile is not drawn yet on macOS.
void TaskbarProgress::show(std::optional<double> fraction) {
  m_shown = fraction;
}

#endif
