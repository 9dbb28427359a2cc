/*
 * Checks UpdateChecker against an HTTP server on the loopback address that serves version texts,
 * faulty answers and late ones. A test routes a path, points the checker at it, calls check() and
 * then waits for a signal. Server and checker live in the same thread, so an answer can arrive
 * only while a wait runs the event loop. The outcome is read from the signals and from
 * updateAvailable(), which must change after a good answer and stay as it was after a failed one.
 */
#include "LoopbackHttpServer.h"
#include "update/UpdateChecker.h"

#include <QDir>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every failing case carries this bait: if the check ignored the failure and
// parsed what it received, it would see a newer version.
const QByteArray baitVersion = "9.0.0";

} // namespace

// Each test and each table row builds its own checker, so the flag starts out false and no setting
// carries over.
class TestUpdateChecker : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // A proxy from the environment must not intercept loopback traffic.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  }

  // Reads the values of a fresh checker and never calls check(), so nothing is requested from
  // these addresses.
  void defaultsPointAtPublishedFiles() {
    const UpdateChecker checker;
    QCOMPARE(checker.versionFileUrl(),
             QUrl("https://huggingface.co/Brevanto/DudeDODirodiZivadidez/raw/main/"
                  "BrevantoModelConverter.version"));
    QCOMPARE(checker.diskImagePageUrl(),
             QUrl("https://huggingface.co/Brevanto/DudeDODirodiZivadidez/blob/main/"
                  "BrevantoModelConverter.dmg"));
    QCOMPARE(checker.companionStoreUrl().scheme(), QStringLiteral("macappstore"));
    QCOMPARE(checker.companionAppPath(), QStringLiteral("/Applications/Brevanto.app"));
    QCOMPARE(checker.currentVersion(), QStringLiteral(BREVANTO_VERSION));
    // The comparison above would also hold if the build supplied an empty version, so that case is
    // ruled out separately.
    QVERIFY(!checker.currentVersion().isEmpty());
    QCOMPARE(checker.timeoutMs(), 15000);
    QVERIFY(!checker.updateAvailable());
  }

  void comparesPublishedVersion_data() {
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("updateAvailable");

    QTest::newRow("newer") << QByteArray("1.7") << "1.6.1" << true;
    // Components that are missing count as zero, so 1.0.0 and 1.0 are the same version.
    QTest::newRow("equal") << QByteArray("1.0.0") << "1.0" << false;
    QTest::newRow("older") << QByteArray("0.9.9") << "1.0.0" << false;
    QTest::newRow("line break after patch") << QByteArray("1.0.1\n") << "1.0.0" << true;
    QTest::newRow("Windows line break") << QByteArray("1.0.1\r\n") << "1.0" << true;
    // The last component is 2 to the power of 64, one more than an unsigned 64-bit integer can
    // hold. The expected result is no update, not a wrapped or shortened number.
    QTest::newRow("component beyond 64 bits")
        << QByteArray("1.0.18446744073709551616") << "1.0.0" << false;
    // The literal is split because a hexadecimal escape takes in all hex digits that follow;
    // unsplit, the 2 would become part of the last escape.
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "2.0")
                                           << "1.0.0" << true;
    // Two bytes of mark and three characters of two bytes each, low byte first, make 8. The length
    // is explicit because the text contains zero bytes, and the split keeps the digit 0 from
    // joining the escape before it.
    QTest::newRow("UTF-16 byte order mark") << QByteArray("\xFF\xFE"
                                                          "2\0.\0"
                                                          "0\0",
                                                          8)
                                            << "1.0.0" << true;
    // Text without a number is not treated as a failure: checked is still expected, carrying
    // false.
    QTest::newRow("no number published") << QByteArray("latest") << "1.0.0" << false;
    // An empty current version ranks below every published number in this table, even 0.0.1.
    QTest::newRow("no current version") << QByteArray("0.0.1") << "" << true;
  }

  void comparesPublishedVersion() {
    QFETCH(QByteArray, published);
    QFETCH(QString, current);
    QFETCH(bool, updateAvailable);

    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.route("/version",
                 LoopbackHttpServer::answer(LoopbackHttpServer::response(200, published)));
    UpdateChecker checker;
    checker.setVersionFileUrl(server.url("/version"));
    checker.setCurrentVersion(current);
    // The spies are attached before check() so that no signal can be missed.
    QSignalSpy checked(&checker, &UpdateChecker::checked);
    QSignalSpy changed(&checker, &UpdateChecker::updateAvailableChanged);

    checker.check();

    QVERIFY(checked.wait(5000));
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.first().first().toBool(), updateAvailable);
    QCOMPARE(checker.updateAvailable(), updateAvailable);
    // The flag starts out false, so its change signal is expected once for a newer version and not
    // at all otherwise.
    QCOMPARE(changed.count(), updateAvailable ? 1 : 0);
  }

  void failureLeavesFlagUnchanged_data() {
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("server error") << QByteArray("/error");
    QTest::newRow("multiple choices") << QByteArray("/multiple-choices");
    // Not a path on the server: the test replaces this word with the address of a closed port.
    QTest::newRow("connection refused") << QByteArray("refused");
    QTest::newRow("stalled server") << QByteArray("/stall");
    QTest::newRow("endless trickle") << QByteArray("/trickle");
    QTest::newRow("declared oversized") << QByteArray("/huge-declared");
    QTest::newRow("undeclared oversized") << QByteArray("/huge-undeclared");
    QTest::newRow("redirect to http") << QByteArray("/redirect-http");
    QTest::newRow("redirect to other scheme") << QByteArray("/redirect-ftp");
  }

  // Runs the same failure twice, first with the flag false and then with it true, because a
  // checker that reset the flag on failure would pass the first half alone. The bait 9.0.0 would
  // turn the flag on against 1.0.0 and off against 50.0, so reading it shows up in both halves.
  void failureLeavesFlagUnchanged() {
    QFETCH(QByteArray, path);

    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    routeFailures(server);
    server.route("/newer", LoopbackHttpServer::answer(LoopbackHttpServer::response(200, "99.0")));
    const QUrl failingUrl = path == "refused" ? closedPortUrl() : server.url(path);

    UpdateChecker checker;
    // Keeps the stalled and trickling cases short, since they end only when the checker gives up.
    checker.setTimeoutMs(300);
    checker.setCurrentVersion(QStringLiteral("1.0.0"));
    QSignalSpy checked(&checker, &UpdateChecker::checked);
    QSignalSpy failed(&checker, &UpdateChecker::checkFailed);

    // A hidden button stays hidden.
    checker.setVersionFileUrl(failingUrl);
    checker.check();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(checked.count(), 0);
    QVERIFY(!checker.updateAvailable());

    // A shown button stays shown; the bait is now older than the current version.
    // Only the failing checks need the short time limit: a loaded machine (or a
    // sanitizer build) may take longer than that to answer the good one.
    checker.setTimeoutMs(30000);
    checker.setVersionFileUrl(server.url("/newer"));
    checker.check();
    QVERIFY(checked.wait(30000));
    QVERIFY(checker.updateAvailable());
    checker.setTimeoutMs(300);
    checker.setCurrentVersion(QStringLiteral("50.0"));
    checker.setVersionFileUrl(failingUrl);
    checker.check();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 5000);
    // Still the one success from the good answer in between; the second failure must not also
    // report a finished check.
    QCOMPARE(checked.count(), 1);
    QVERIFY(checker.updateAvailable());
  }

  void lastCheckToFinishDecides_data() {
    QTest::addColumn<QByteArray>("slowAnswer");
    QTest::addColumn<QByteArray>("fastAnswer");
    QTest::addColumn<bool>("finalFlag");

    QTest::newRow("slow newer after fast equal") << QByteArray("2.0") << QByteArray("1.0") << true;
    QTest::newRow("slow equal after fast newer") << QByteArray("1.0") << QByteArray("2.0") << false;
  }

  // Starts two checks that overlap. The delay of 500 ms on the server makes the first one started
  // finish last, and its answer has to decide the flag.
  void lastCheckToFinishDecides() {
    QFETCH(QByteArray, slowAnswer);
    QFETCH(QByteArray, fastAnswer);
    QFETCH(bool, finalFlag);

    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.route("/slow",
                 LoopbackHttpServer::answer(LoopbackHttpServer::response(200, slowAnswer), 500));
    server.route("/fast",
                 LoopbackHttpServer::answer(LoopbackHttpServer::response(200, fastAnswer)));
    UpdateChecker checker;
    checker.setCurrentVersion(QStringLiteral("1.0"));
    QSignalSpy checked(&checker, &UpdateChecker::checked);

    checker.setVersionFileUrl(server.url("/slow"));
    checker.check();
    // The address changes while the first request is still open. That request must go on with its
    // old address, and the second check must not cancel it, or two results would never arrive.
    checker.setVersionFileUrl(server.url("/fast"));
    checker.check();

    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2, 5000);
    // The fast answer comes first and gives the opposite result, so a flag fixed by the first
    // answer would fail the checks that follow.
    QCOMPARE(checked.at(0).first().toBool(), !finalFlag);
    QCOMPARE(checked.at(1).first().toBool(), finalFlag);
    QCOMPARE(checker.updateAvailable(), finalFlag);
  }

  void companionPresenceIsAskedEachTime() {
    QTemporaryDir applications;
    QVERIFY(applications.isValid());
    UpdateChecker checker;
    // Points the checker into an empty folder, so the result does not depend on what is installed
    // on the machine.
    checker.setCompanionAppPath(applications.filePath(QStringLiteral("Brevanto.app")));

    QVERIFY(!checker.isCompanionInstalled());
    // A folder is enough to count as installed. The same checker is asked before and after, so a
    // remembered first answer would fail.
    QVERIFY(QDir(applications.path()).mkdir(QStringLiteral("Brevanto.app")));
    QVERIFY(checker.isCompanionInstalled());
  }

private:
  static void routeFailures(LoopbackHttpServer &server) {
    using Server = LoopbackHttpServer;
    server.route("/error", Server::answer(Server::response(500, baitVersion)));
    server.route("/multiple-choices", Server::answer(Server::response(300, baitVersion)));
    server.route("/stall", Server::stall());
    // At one byte every 50 ms the announced 4000 bytes would take about 200 seconds. Data keeps
    // arriving all the while, so a limit on silence alone would never expire; the time limit has
    // to cover the whole transfer.
    server.route(
        "/trickle",
        Server::trickle("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + baitVersion, 50));
    // The bait followed by one MiB of dots. The version stands at the very front, so a checker
    // that cut the answer short and parsed the beginning would find it.
    const QByteArray huge = baitVersion + QByteArray(1024 * 1024, '.');
    server.route("/huge-declared", Server::answer(Server::response(200, huge)));
    // Without a Content-Length header the body ends when the connection closes, so the size can be
    // noticed only by counting the bytes received.
    server.route("/huge-undeclared",
                 Server::answer("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + huge));
    // The target of the redirect to http. It answers properly with the bait, so following the
    // redirect would end in a successful check and not in a failure.
    server.route("/bait", Server::answer(Server::response(200, baitVersion)));
    const QByteArray httpTarget = server.url("/bait").toEncoded();
    server.route("/redirect-http",
                 Server::answer(Server::response(302, {}, "Location: " + httpTarget + "\r\n")));
    server.route("/redirect-ftp", Server::answer(Server::response(
                                      302, {}, "Location: ftp://127.0.0.1/version\r\n")));
  }

  // Lets the system pick a free port, notes it and closes the listener again, so that a connection
  // to it is refused. The port must be read before close(), because afterwards the server reports
  // 0.
  static QUrl closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(port));
  }
};

QTEST_MAIN(TestUpdateChecker)
#include "tst_UpdateChecker.moc"
