#pragma once

#include <QObject>
#include <QString>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#endif

// Notifications in the desktop's notification area. On Linux they go to the
// freedesktop notification service; without one nothing happens, silently.
// Another platform plugs in by implementing notify() for itself.
class DesktopNotifier : public QObject {
  Q_OBJECT

public:
#ifndef Q_OS_MACOS
  explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);
#endif
  explicit DesktopNotifier(QObject *parent = nullptr);

  // Shows the notification; `tag` comes back with activated() when the user
  // picks the notification's default action.
  void notify(const QString &summary, const QString &body, const QString &tag);

signals:
  void activated(const QString &tag);

private:
#ifndef Q_OS_MACOS
  void notificationShown(uint id, const QString &tag);
  Q_SLOT void actionInvoked(uint id, const QString &action);
  Q_SLOT void notificationClosed(uint id, uint reason);

  QDBusConnection m_bus;
  QHash<uint, QString> m_tags;
#endif
};
