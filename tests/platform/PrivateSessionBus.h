#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A session bus of the test's own, so no test reaches the desktop's bus.
class PrivateSessionBus {
public:
  PrivateSessionBus() {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
    m_daemon.start();
    if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000)) {
      m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
  }
  ~PrivateSessionBus() {
    m_daemon.kill();
    m_daemon.waitForFinished();
  }
  PrivateSessionBus(const PrivateSessionBus &) = delete;
  PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

  bool isRunning() const { return !m_address.isEmpty(); }
  // A new connection to the bus under its own name, as another process would have.
  QDBusConnection connect(const QString &name) const {
    return QDBusConnection::connectToBus(m_address, name);
  }

private:
  QProcess m_daemon;
  QString m_address;
};
