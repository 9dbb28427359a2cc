/*
 * Runs the notifier, the taskbar progress and the run reporter against a private D-Bus daemon,
 * with small recording objects in place of the desktop's services. Each side has a named
 * connection of its own, so calls and signals really cross the bus and arrive through the event
 * loop; checks therefore wait with the QTRY_ macros. The run tests also start conversions, steered
 * by BREVANTO_STANDIN_ environment variables that must be set before the start. What arrives is
 * kept in lists and compared by position.
 */
#include "../workflows/TestServices.h"
#include "PrivateSessionBus.h"
#include "engine/ConverterProcess.h"
#include "engine/ExternalTools.h"
#include "platform/DesktopNotifier.h"
#include "platform/RunReporter.h"
#include "platform/TaskbarProgress.h"
#include "workflows/ConvertModelViewModel.h"
#include "workflows/ConvertT2IAdapterViewModel.h"
#include "workflows/SettingsStore.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <QWindow>
#include <cmath>

namespace {

// The arguments of one Notify call that are of interest here; the id to replace and the timeout
// are left out.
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
  // The parameter types make up the D-Bus signature of the exported slot, susssasa{sv}i, as the
  // notification interface defines it. Changing one, even an unnamed one, would keep calls from
  // finding the slot.
  uint Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
              const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
    received << Notification{appName, appIcon, summary, body, actions, hints};
    // The id is the new length of the list, so the first notification gets 1 and the second 2. The
    // tests rely on this when they send ActionInvoked.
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
  // Connected by its text in SLOT(), so a change of name or parameter types here has to be made
  // there too; the compiler does not notice a mismatch.
  void update(const QString &application, const QVariantMap &properties) {
    updates << Update{application, properties};
  }
};

const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationInterface = QStringLiteral("org.freedesktop.Notifications");
// An upper bound for waiting on a converter; a wait ends as soon as its condition holds.
constexpr int runTimeoutMs = 60000;

// Trimming comes first, as a final newline would make the last section empty: "a\nb\n" gives "b".
// A file that cannot be opened gives an empty text, which matches none of the closing patterns, so
// a caller that polls just tries again.
QString lastLine(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromUtf8(file.readAll()).trimmed().section(QLatin1Char('\n'), -1);
}

// A stand-in run that prints the given chunk and then waits, quietly, until it is ended.
QString writeHeldReplay(const QString &folder, const QByteArray &chunk) {
  // The name comes from the content, so different chunks in one folder get files of their own.
  const QString path = QDir(folder).filePath(QString::number(qHash(chunk)) + ".replay");
  QFile replay(path);
  if (!replay.open(QIODevice::WriteOnly)) {
    return {};
  }
  // A second chunk keeps the replay unfinished after the first; the gap set by the test holds it
  // back.
  const QByteArray never = "INFO:__main__:never reached\n";
  // Each chunk follows its size in bytes on a line of its own, so it may hold carriage returns and
  // need not end in a newline. The second one is written as 28, a newline and its 28 bytes.
  replay.write(QByteArray::number(chunk.size()) + '\n' + chunk);
  replay.write(QByteArray::number(never.size()) + '\n' + never);
  return path;
}

} // namespace

class TestDesktopIntegrations : public QObject {
  Q_OBJECT

  PrivateSessionBus m_bus;
  // Holds the replay files and lasts as long as the test object, so they outlive the runs that use
  // them.
  QTemporaryDir m_scratch;

  // Converters are processes that take over this environment, so a variable left set would steer
  // the runs of later tests.
  static void clearKnobs() {
    for (const char *knob : {"BREVANTO_STANDIN_DELAY", "BREVANTO_STANDIN_FAIL_AT",
                             "BREVANTO_STANDIN_REPLAY", "BREVANTO_STANDIN_REPLAY_GAP"}) {
      qunsetenv(knob);
    }
  }

  // Workflows read an empty store of their own and the build's bundle.
  TestServices m_services;

private slots:
  void init() {
    clearKnobs();
    // Keeps runs short; the stop case replaces it with a longer delay.
    qputenv("BREVANTO_STANDIN_DELAY", "0.001");
  }
  void cleanup() { clearKnobs(); }

  // Runs once, before the first init(). The names set here hold for the whole application and come
  // back in the checks: the display name as the sender of notifications, the desktop file name as
  // icon, as desktop-entry hint and within the launcher entry's address.
  void initTestCase() {
    QVERIFY2(m_bus.isRunning(), "dbus-daemon did not start");
    QVERIFY(m_scratch.isValid());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto Model Converter"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brevanto-model-converter"));
  }

  void notificationsReachTheServiceAndItsDefaultActionComesBack() {
    QDBusConnection serviceSide = m_bus.connect(QStringLiteral("service"));
    FakeNotificationService service;
    QVERIFY(serviceSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
    // The object is registered before the name, so whoever sees the service on the bus can already
    // call it.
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
    // Actions are a flat list of keys and labels in turn, so the first entry is a key.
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
    // The service handed out 1 and 2, in order of arrival. 99 is an unknown id, and 1 comes with
    // another action, so only the last signal may activate, and it must bring back the text given
    // with the second notification.
    invoke(99, QStringLiteral("default"));
    invoke(1, QStringLiteral("other"));
    invoke(2, QStringLiteral("default"));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("controlNet"));
    // QTRY_COMPARE returns at the first activation; this wait lets a surplus one arrive and be
    // counted.
    QTest::qWait(100);
    QCOMPARE(activated.size(), 1);

    // The next test needs a bus on which nobody owns this name.
    serviceSide.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
  }

  // No notification service on the bus: nothing happens and nothing is printed.
  void withoutAServiceNothingHappens() {
    // Static because qInstallMessageHandler() takes a plain function pointer, which only a lambda
    // without captures converts to.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    {
      // The block ends the notifier before the old handler returns, so messages from its
      // destruction are collected too.
      DesktopNotifier notifier(m_bus.connect(QStringLiteral("lonely")));
      notifier.notify(QStringLiteral("Model converted"), QStringLiteral("body"),
                      QStringLiteral("model"));
      // Leaves time for an error reply to arrive while messages are still being collected.
      QTest::qWait(500);
    }
    // Put back before the comparison, since a failed QCOMPARE leaves the function at once.
    qInstallMessageHandler(previous);
    QCOMPARE(messages, QStringList());
  }

  void taskbarProgressIsAnnouncedAndCleared() {
    QDBusConnection listenerSide = m_bus.connect(QStringLiteral("dock"));
    LauncherEntryListener listener;
    // The empty service and path match every sender and object, so interface and signal name
    // decide. The connection is made before the first show(), as signals are not kept for later
    // listeners.
    QVERIFY(listenerSide.connect(
        QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
    TaskbarProgress taskbar(m_bus.connect(QStringLiteral("taskbar")));
    taskbar.show(0.25);
    taskbar.show(0.25); // unchanged: no second signal
    taskbar.show(0.5);
    taskbar.show(1.7); // clamped
    taskbar.show(std::nullopt);
    // Five calls make four signals: 0.25, 0.5, 1.7 held to 1.0, and the clearing one.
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
  // An empty summary stands for no notification at all. The closing line is expected in every row,
  // since the log is written whether or not the user is told. Durations vary, so the patterns
  // accept any whole number of seconds.
  void aRunsEndIsToldOnlyWhenTheWindowIsElsewhere_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("closingLine");
    const QString succeeded =
        QStringLiteral(R"(^T2IAdapter conversion succeeded in \d+ s \(exit status 0\)$)");
    QTest::newRow("success, window elsewhere")
        << "success" << false << "T2IAdapter converted" << succeeded;
    QTest::newRow("success, window active") << "success" << true << "" << succeeded;
    QTest::newRow("failure, window elsewhere")
        << "failure" << false << "Conversion failed"
        << R"(^T2IAdapter conversion failed after \d+ s: .*status 1\. \(exit status 1\)$)";
    // A stopped run may be ended by the signal, 15 being SIGTERM, or exit with a status of its
    // own; both count as stopped.
    QTest::newRow("stopped by the user, window elsewhere")
        << "stop" << false << ""
        << R"(^T2IAdapter conversion stopped by the user after \d+ s \((signal 15|exit status \d+)\)$)";
  }

  // A notification says how a run ended, with the output folder or the cause,
  // unless the user is looking at the window or stopped the run; the run's
  // log file ends with the same words, how the tool ended, and its duration.
  void aRunsEndIsToldOnlyWhenTheWindowIsElsewhere() {
    QFETCH(QString, ending);
    QFETCH(bool, windowActive);
    QFETCH(QString, summary);
    QFETCH(QString, closingLine);

    QDBusConnection serviceSide = m_bus.connect(QStringLiteral("run-service"));
    FakeNotificationService service;
    QVERIFY(
        serviceSide.registerObject(notificationPath, &service, QDBusConnection::ExportAllSlots));
    QVERIFY(serviceSide.registerService(notificationInterface));
    auto *notifier = new DesktopNotifier(m_bus.connect(QStringLiteral("run-notifier")));
    RunReporter reporter(notifier,
                         new TaskbarProgress(m_bus.connect(QStringLiteral("run-taskbar"))));
    QTemporaryDir logs;
    reporter.setLogFolder(logs.path());
    // Only the first window is given to the reporter. The second takes the focus in the rows where
    // the user is elsewhere.
    QWindow window;
    QWindow other;
    window.show();
    other.show();
    QWindow &active = windowActive ? window : other;
    active.requestActivate();
    // Activation comes from the window system with a delay, so the run must not start before it is
    // in place.
    QTRY_VERIFY(active.isActive());
    reporter.setWindow(&window);

    QTemporaryDir output;
    ConvertT2IAdapterViewModel adapter(m_services);
    adapter.setOutputLocation(QUrl::fromLocalFile(output.path()));
    adapter.setHuggingfaceIdentifier(QStringLiteral("owner/name"));
    reporter.follow(&adapter, QStringLiteral("adapter"));
    if (ending == "failure") {
      qputenv("BREVANTO_STANDIN_FAIL_AT", "t2i_adapter");
    } else if (ending == "stop") {
      // Slows the run so that it is still going when stop() is called.
      qputenv("BREVANTO_STANDIN_DELAY", "0.5");
    }
    // Set up before the start, so that even a very quick end is counted.
    QSignalSpy ended(&adapter, &ConversionWorkflow::runEnded);
    adapter.start();
    QVERIFY2(adapter.process() != nullptr, qPrintable(adapter.error()));
    QCOMPARE(reporter.runningCount(), 1);
    if (ending == "stop") {
      adapter.stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, runTimeoutMs);
    QCOMPARE(reporter.runningCount(), 0);

    QVERIFY(reporter.hasLogFile(&adapter));
    const QStringList files = QDir(logs.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QRegularExpression closing(closingLine);
    // The file is read anew at each try, so the closing line may reach it a little after runEnded.
    QTRY_VERIFY2(closing.match(lastLine(logs.filePath(files.first()))).hasMatch(),
                 qPrintable(lastLine(logs.filePath(files.first()))));

    // Whatever the reporter sent reaches the service before this, on the same connection.
    notifier->notify(QStringLiteral("sentinel"), QString(), QString());
    QTRY_VERIFY(!service.received.isEmpty() && service.received.last().summary == "sentinel");
    service.received.removeLast();
    // With the sentinel seen and taken off, the list is final: an empty one means that the
    // reporter sent nothing, not that something is still under way.
    if (summary.isEmpty()) {
      QCOMPARE(service.received.size(), 0);
    } else {
      QCOMPARE(service.received.size(), 1);
      QCOMPARE(service.received.first().summary, summary);
      // On success the body is the output folder, in which the slash of owner/name has become an
      // underscore. On failure it is the exit status followed by the converter's own message.
      QCOMPARE(service.received.first().body,
               ending == "success"
                   ? output.filePath(QStringLiteral("owner_name"))
                   : QStringLiteral("The converter exited with status 1.\nConversion failed: "
                                    "stand-in failure requested at t2i_adapter "
                                    "(BREVANTO_STANDIN_FAIL_AT)"));
      // Its default action brings back the window on the run's panel.
      QSignalSpy activated(&reporter, &RunReporter::activated);
      // Hidden first, so that its being visible at the end shows that the action brought it back.
      window.hide();
      // Sent again until one arrives: on a busy machine an earlier one may
      // still be on its way, so each sent may bring the window back once.
      int sent = 0;
      // At most 50 signals, 100 ms apart, so about five seconds. The counter goes up after each
      // pass and before the condition is checked, so it ends as the number of signals sent.
      for (; sent < 50 && activated.isEmpty(); ++sent) {
        QDBusMessage action = QDBusMessage::createSignal(notificationPath, notificationInterface,
                                                         QStringLiteral("ActionInvoked"));
        // The run's notification was the first to reach this service, so its id is 1.
        action << uint(1) << QStringLiteral("default");
        QVERIFY(serviceSide.send(action));
        QTest::qWait(100);
      }
      QVERIFY(!activated.isEmpty());
      QTest::qWait(100);
      // One signal may activate once at most; more activations than signals would mean that one
      // was answered twice.
      QVERIFY(activated.size() <= sent);
      for (const QList<QVariant> &panel : activated) {
        QCOMPARE(panel.first().toString(), QStringLiteral("adapter"));
      }
      QVERIFY(window.isVisible());
    }
    // The connection stays open under its name and the next row takes it up again, so the service
    // name and the path are freed for that row's own service.
    serviceSide.unregisterService(notificationInterface);
    serviceSide.unregisterObject(notificationPath);
  }

  // While runs go, the taskbar shows the mean of their overall progress; it
  // clears when the last one ends.
  void theTaskbarShowsTheMeanOfTheRunsAndClears() {
    QDBusConnection listenerSide = m_bus.connect(QStringLiteral("dock-for-runs"));
    LauncherEntryListener listener;
    QVERIFY(listenerSide.connect(
        QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
    RunReporter reporter(new DesktopNotifier(m_bus.connect(QStringLiteral("mean-notifier"))),
                         new TaskbarProgress(m_bus.connect(QStringLiteral("mean-taskbar"))));
    QTemporaryDir logs;
    reporter.setLogFolder(logs.path());
    QTemporaryDir output;
    ConvertModelViewModel model(m_services);
    ConvertT2IAdapterViewModel adapter(m_services);
    for (ConversionWorkflow *workflow :
         {static_cast<ConversionWorkflow *>(&model), static_cast<ConversionWorkflow *>(&adapter)}) {
      workflow->setOutputLocation(QUrl::fromLocalFile(output.path()));
      workflow->setHuggingfaceIdentifier(QStringLiteral("owner/name"));
      reporter.follow(workflow, workflow == &model ? "model" : "adapter");
    }
    // Each run shows a bar of its first step and then stays quiet.
    qputenv("BREVANTO_STANDIN_REPLAY_GAP", "600");
    // Set anew before each start, because a process gets its environment when it is created. The
    // model shows 32 of 79 steps and the adapter 8 of 79, and the second assignment leaves the
    // running model alone.
    qputenv("BREVANTO_STANDIN_REPLAY",
            writeHeldReplay(m_scratch.path(),
                            "\rRunning MIL default pipeline:  40%|####      | 32/79 [00:04<00:06]")
                .toUtf8());
    model.start();
    qputenv("BREVANTO_STANDIN_REPLAY",
            writeHeldReplay(m_scratch.path(),
                            "\rRunning MIL default pipeline:  10%|#         | 8/79 [00:01<00:09]")
                .toUtf8());
    adapter.start();
    QVERIFY(model.process() && adapter.process());
    // Both bars must have been read before the values are taken; from then on the held runs keep
    // them unchanged.
    QTRY_VERIFY_WITH_TIMEOUT(model.process()->hasProgress() && adapter.process()->hasProgress(),
                             runTimeoutMs);
    const double modelProgress = model.process()->overallProgress();
    const double adapterProgress = adapter.process()->overallProgress();
    // The values must differ, as the mean of two equal ones would be the same as either and the
    // checks below could not tell them apart.
    QVERIFY(modelProgress > 0 && adapterProgress > 0 && modelProgress != adapterProgress);

    // What the entry shows now; -1 while cleared or before any update.
    const auto shown = [&listener] {
      // The check for an empty list comes first because last() must not be called on one.
      if (listener.updates.isEmpty() ||
          !listener.updates.last().properties.value("progress-visible").toBool()) {
        return -1.0;
      }
      return listener.updates.last().properties.value("progress").toDouble();
    };
    // Rounds to thousandths: 0.12345 becomes 0.123. The value from the bus is compared as it is,
    // so the entry has to carry the rounded fraction already.
    const auto rounded = [](double fraction) { return std::round(fraction * 1000.0) / 1000.0; };
    QTRY_COMPARE(shown(), rounded((modelProgress + adapterProgress) / 2));
    // The stopped run leaves the mean instead of counting as zero: with 0.2 and 0.1 the entry
    // would go from 0.15 to 0.1, not to 0.05.
    model.stop();
    QTRY_COMPARE(shown(), rounded(adapterProgress));
    adapter.stop();
    QTRY_COMPARE(shown(), -1.0);
    // A missing property reads as false too, so this makes sure that the last update really says
    // the bar is hidden.
    QVERIFY(listener.updates.last().properties.contains("progress-visible"));
    // The process objects can outlast stop() for a while. Both must be gone before the view models
    // and the temporary folders are destroyed at the end of the function.
    QTRY_VERIFY_WITH_TIMEOUT(model.findChildren<ConverterProcess *>().isEmpty() &&
                                 adapter.findChildren<ConverterProcess *>().isEmpty(),
                             runTimeoutMs);
  }
};

// The windows need the GUI application this macro creates. The moc file is included after it
// because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(TestDesktopIntegrations)
#include "tst_DesktopIntegrations.moc"
