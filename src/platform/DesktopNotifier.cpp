/*
 * Shows desktop notifications over D-Bus and reports which one the user activated. The service
 * names a notification by an id that arrives only with the asynchronous reply, so notify() carries
 * the caller's tag along until then and files it in m_tags under that id. The service's later
 * signals carry just the id: an invoked action looks the tag up and emits it, and a closed
 * notification removes it.
 */
#include "platform/DesktopNotifier.h"

#include <QGuiApplication>
#include <QVariantMap>

#ifndef Q_OS_MACOS
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {
  // Without a bus there is nothing to subscribe to, and notify() makes the same test, so the
  // object then stays silent.
  if (!m_bus.isConnected()) {
    return;
  }
  m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
  m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &tag) {
  if (!m_bus.isConnected()) {
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
  const QString desktopEntry = QGuiApplication::desktopFileName();
  const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry}};
  // The Notify call is typed, so the uint and int casts matter. Id 0 asks for a new notification
  // rather than replacing one, actions go as pairs of key and label, and -1 leaves the expiry to
  // the service.
  call << QGuiApplication::applicationDisplayName() << uint(0) << desktopEntry << summary << body
       << QStringList{defaultAction, tr("Show")} << hints << int(-1);
  // Asynchronous, and an error (no service on the bus) is simply no notification.
  auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, tag](QDBusPendingCallWatcher *finished) {
            const QDBusPendingReply<uint> reply = *finished;
            if (!reply.isError()) {
              notificationShown(reply.value(), tag);
            }
            finished->deleteLater();
          });
}

void DesktopNotifier::notificationShown(uint id, const QString &tag) {
  m_tags.insert(id, tag);
}

void DesktopNotifier::actionInvoked(uint id, const QString &action) {
  const auto found = m_tags.constFind(id);
  // An id missing from m_tags is ignored, as is an action other than the default one. The entry
  // stays until the notification is reported closed.
  if (found != m_tags.cend() && action == defaultAction) {
    emit activated(*found);
  }
}

void DesktopNotifier::notificationClosed(uint id, uint) {
  // Keeps the map from growing with each notification; removing an unknown id does nothing.
  m_tags.remove(id);
}

#else

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

// No notification centre yet on macOS.
void DesktopNotifier::notify(const QString &, const QString &, const QString &) {}

#endif
