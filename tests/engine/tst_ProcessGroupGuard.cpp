#include "engine/ExternalTools.h"
#include "engine/ProcessGroupGuard.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// A process that waits in a process group of its own, as a converter does.
std::unique_ptr<QProcess> startGroup() {
  auto process = std::make_unique<QProcess>();
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  process->start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
  return process->waitForStarted() ? std::move(process) : nullptr;
}

} // namespace

// The guard kills the groups still named when its owner's end of the socket
// closes, as it does when the application dies; a released group is left alone.
class TestProcessGroupGuard : public QObject {
  Q_OBJECT

private slots:
  void theGroupsStillNamedDieWithTheOwner() {
    const auto named = startGroup();
    const auto released = startGroup();
    const auto secondNamed = startGroup();
    QVERIFY(named && released && secondNamed);
    {
      ProcessGroupGuard guard(
          ProcessGroupGuard::programIn(QStringLiteral(BREVANTO_TEST_BUNDLE_DIR)));
      guard.watch(named->processId());
      guard.watch(released->processId());
      guard.watch(secondNamed->processId());
      guard.release(released->processId());
      QTest::qWait(200);
      QCOMPARE(named->state(), QProcess::Running);
    }
    QVERIFY(named->waitForFinished(5000));
    QVERIFY(secondNamed->waitForFinished(5000));
    QCOMPARE(named->exitStatus(), QProcess::CrashExit);
    QCOMPARE(named->exitCode(), SIGKILL);
    QVERIFY(!released->waitForFinished(500));
    released->kill();
    released->waitForFinished();
  }
};

QTEST_GUILESS_MAIN(TestProcessGroupGuard)
#include "tst_ProcessGroupGuard.moc"
