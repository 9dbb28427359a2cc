#pragma once

#include <QObject>
#include <optional>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#endif

// The progress shown on the application's taskbar or dock entry. On Linux it
// is the launcher-entry signal that KDE Plasma and the GNOME and Ubuntu docks
// read, keyed to the desktop file's id. Another platform plugs in by
// implementing show() for itself.
class TaskbarProgress : public QObject {
  Q_OBJECT

public:
#ifndef Q_OS_MACOS
  explicit TaskbarProgress(const QDBusConnection &bus, QObject *parent = nullptr);
#endif
  explicit TaskbarProgress(QObject *parent = nullptr);

  // A fraction from 0 to 1, or nothing to clear the entry.
  void show(std::optional<double> fraction);

private:
#ifndef Q_OS_MACOS
  QDBusConnection m_bus;
#endif
  // The entry is announced only when what it shows changes.
  std::optional<double> m_shown;
};
