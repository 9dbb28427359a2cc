#include "PrivateSessionBus.h"
#include "platform/DesktopNotifier.h"
#include "platform/TaskbarProgress.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

struct Notification {
  QString appName;
  QString appIcon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

// Records what the application asks of the notification service.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  QList<Notification> received;

public slots:
  uint Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
              const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
    received << Notification{appName, appIcon, summary, body, actions, hints};
    return uint(received.size());
  }
};

// Records the launcher-entry updates sent on the bus.
class LauncherEntryListener : public QObject {
  Q_OBJECT

public:
  struct Update {
    QString application;
    QVariantMap properties;
  };
  QList<Update> updates;

public slots:
  void update(const QString &application, const QVariantMap &properties) {
    updates << Update{application, properties};
  }
};

} // namespace

class TestDesktopIntegrations : public QObject {
  Q_OBJECT

  PrivateSessionBus m_bus;

private slots:
  void initTestCase() {
    QVERIFY2(m_bus.isRunning(), "dbus-daemon did not start");
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto Model Converter"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brevanto-model-converter"));
  }

  void notificationsReachTheServiceAndItsDefaultActionComesBack() {
    QDBusConnection serviceSide = m_bus.connect(QStringLiteral("service"));
    FakeNotificationService service;
    QVERIFY(serviceSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
    QVERIFY(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifier notifier(m_bus.connect(QStringLiteral("application")));
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    notifier.notify(QStringLiteral("Model converted"), QStringLiteral("/home/u/Out/o_m"),
                    QStringLiteral("model"));
    notifier.notify(QStringLiteral("Conversion failed"), QStringLiteral("Out of memory."),
                    QStringLiteral("controlNet"));
    QTRY_COMPARE(service.received.size(), 2);
    const Notification &first = service.received.first();
    QCOMPARE(first.appName, QStringLiteral("Brevanto Model Converter"));
    QCOMPARE(first.appIcon, QStringLiteral("brevanto-model-converter"));
    QCOMPARE(first.summary, QStringLiteral("Model converted"));
    QCOMPARE(first.body, QStringLiteral("/home/u/Out/o_m"));
    QCOMPARE(first.actions.value(0), QStringLiteral("default"));
    QCOMPARE(first.hints.value("desktop-entry").toString(), "brevanto-model-converter");
    QCOMPARE(service.received[1].summary, QStringLiteral("Conversion failed"));
    QCOMPARE(service.received[1].body, QStringLiteral("Out of memory."));

    // The service answers the second notification's default action; one of
    // another application's notifications, and other actions, are not ours.
    const auto invoke = [&serviceSide](uint id, const QString &action) {
      QDBusMessage signal = QDBusMessage::createSignal(
          QStringLiteral("/org/freedesktop/Notifications"),
          QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
      signal << id << action;
      QVERIFY(serviceSide.send(signal));
    };
    // The replies with the ids must have arrived before the action is told.
    QTest::qWait(200);
    invoke(99, QStringLiteral("default"));
    invoke(1, QStringLiteral("other"));
    invoke(2, QStringLiteral("default"));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("controlNet"));
    QTest::qWait(100);
    QCOMPARE(activated.size(), 1);

    serviceSide.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
  }

  // No notification service on the bus: nothing happens and nothing is printed.
  void withoutAServiceNothingHappens() {
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    {
      DesktopNotifier notifier(m_bus.connect(QStringLiteral("lonely")));
      notifier.notify(QStringLiteral("Model converted"), QStringLiteral("body"),
                      QStringLiteral("model"));
      QTest::qWait(500);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(messages, QStringList());
  }

  void taskbarProgressIsAnnouncedAndCleared() {
    QDBusConnection listenerSide = m_bus.connect(QStringLiteral("dock"));
    LauncherEntryListener listener;
    QVERIFY(listenerSide.connect(
        QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
    TaskbarProgress taskbar(m_bus.connect(QStringLiteral("taskbar")));
    taskbar.show(0.25);
    taskbar.show(0.25); // unchanged: no second signal
    taskbar.show(0.5);
    taskbar.show(1.7); // clamped
    taskbar.show(std::nullopt);
    QTRY_COMPARE(listener.updates.size(), 4);
    for (const auto &update : std::as_const(listener.updates)) {
      QCOMPARE(update.application,
               QStringLiteral("application://brevanto-model-converter.desktop"));
    }
    const auto progress = [&listener](int index) {
      return listener.updates[index].properties.value("progress").toDouble();
    };
    const auto visible = [&listener](int index) {
      return listener.updates[index].properties.value("progress-visible").toBool();
    };
    QCOMPARE(progress(0), 0.25);
    QVERIFY(visible(0));
    QCOMPARE(progress(1), 0.5);
    QCOMPARE(progress(2), 1.0);
    QVERIFY(visible(2));
    QVERIFY(!visible(3));
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
  }
};

QTEST_MAIN(TestDesktopIntegrations)
#include "tst_DesktopIntegrations.moc"
