/*
 * Feeds sequences of calls to a Logger and compares the pieces it keeps, the signals it emits,
 * what it echoes and how readable its colours are. Most cases are tables of LogCall values:
 * perform() plays them in order and described() turns the result into strings to compare. Tests of
 * classification, progress groups and echo use the process-wide logger, which init() empties
 * first. Those that set a bound or count its change signals make a Logger of their own, so that
 * nothing carries over. Echoed output is read back by pointing the process's standard output at a
 * temporary file for a while.
 */
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <optional>
#include <unistd.h>

namespace {

// One call on the logger: the classifying log(text) when no level is given,
// append(text, level) otherwise.
struct LogCall {
  QString text;
  std::optional<LogLevel> level;
};

LogCall logged(const QString &line) {
  return {line, std::nullopt};
}
LogCall appended(const QString &text, LogLevel level) {
  return {text, level};
}
LogCall progress(const QString &text) {
  return {text, LogLevel::progress};
}

// Plays the calls in order without returning to the event loop, so whatever the logger puts off
// until then is still pending afterwards.
void perform(Logger &logger, const QList<LogCall> &calls) {
  for (const LogCall &call : calls) {
    if (call.level) {
      logger.append(call.text, *call.level);
    } else {
      logger.log(call.text);
    }
  }
}

// valueToKey() gives null for a value that is not in the enum, and the name is then empty.
QString levelName(LogLevel level) {
  return QString::fromLatin1(QMetaEnum::fromType<LogLevel>().valueToKey(int(level)));
}

// "level|text" per piece, so a failing comparison names the piece that differs.
QStringList described(const Logger &log) {
  // Oldest piece first. The text keeps the line feed that ends each piece, which is why the
  // expected strings end in one.
  QStringList lines;
  for (qsizetype index = 0; index < log.pieceCount(); ++index) {
    const LogPiece piece = log.piece(index);
    lines << levelName(piece.level) + QLatin1Char('|') + piece.text;
  }
  return lines;
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks. White gives 1, black 0, and the dark background used below, 0x1e in each
// channel, about 0.013.
double relativeLuminance(const QColor &colour) {
  const auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. The result runs
// from 1 for equal colours to 1.05 / 0.05 = 21 for black on white; the 0.05 also keeps the divisor
// above zero.
double contrastRatio(const QColor &a, const QColor &b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Redirects the process's standard output into a file for its lifetime.
class StandardOutputCapture {
public:
  StandardOutputCapture() {
    m_file.open();
    // Output from before the capture must leave first, both from the C buffer and from the writer,
    // or it would end up in the file.
    std::fflush(stdout);
    StandardOutputWriter::shared().waitUntilWritten(std::chrono::seconds(10));
    // Keeps a second descriptor for the real output, since dup2() closes the one it replaces.
    m_saved = dup(STDOUT_FILENO);
    dup2(m_file.handle(), STDOUT_FILENO);
  }
  // Puts standard output back when a test returns early without calling finish().
  ~StandardOutputCapture() { restore(); }

  // Restores first, so that what is still queued reaches the file before it is read. The seek is
  // needed because the redirected descriptor shares its position with the file, which the writing
  // has moved to the end.
  QByteArray finish() {
    restore();
    m_file.seek(0);
    return m_file.readAll();
  }

private:
  void restore() {
    // Runs a second time from the destructor after finish(); the -1 set below makes that call do
    // nothing.
    if (m_saved < 0) {
      return;
    }
    // Wait before switching back, or lines still queued would go to the real output and be absent
    // from the capture.
    StandardOutputWriter::shared().waitUntilWritten(std::chrono::seconds(10));
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
  }

  QTemporaryFile m_file;
  // Descriptor of the real standard output while the capture lasts, closed by restore(); -1 when
  // there is nothing to put back.
  int m_saved = -1;
};

} // namespace

// Lets the test tables carry these types in their columns. The macro specialises a Qt template, so
// it has to stand outside any namespace, even for a type declared in one.
Q_DECLARE_METATYPE(LogCall)
Q_DECLARE_METATYPE(LogBound)

class LoggerTest : public QObject {
  Q_OBJECT

private slots:
  // Runs before each data row as well, so a row does not see the pieces of the one before. It also
  // turns the echo off again after the test that turns it on.
  void init() {
    logger().setEchoToStandardOutput(false);
    logger().clear();
  }

  // A record is a level word, a colon, a logger name and a colon. Level and name are removed from
  // the text only when both colons and a name-like part between them are there; the level word
  // with its colon is enough to set the level.
  void classifiesRecordByPrefix_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("info record") << "INFO:converter:Converting unet"
                                 << QStringList{"info|Converting unet\n"};
    // Only the first two colons belong to the prefix; the one after "memory" is text.
    QTest::newRow("the message keeps its own colons")
        << "WARNING:tool:Low memory: 2 GB left" << QStringList{"warning|Low memory: 2 GB left\n"};
    QTest::newRow("an error keeps its cause")
        << "ERROR:__main__:Conversion failed: No space left on device"
        << QStringList{"error|Conversion failed: No space left on device\n"};
    QTest::newRow("a URL keeps its scheme")
        << "INFO:hub:Downloading https://example.org/m.bin"
        << QStringList{"info|Downloading https://example.org/m.bin\n"};
    QTest::newRow("dotted logger name")
        << "WARNING:torch.jit:trace" << QStringList{"warning|trace\n"};
    QTest::newRow("single colon is not removed")
        << "INFO: done" << QStringList{"info|INFO: done\n"};
    // There is a second colon, but " loaded 3 files" before it is no logger name, so the whole
    // line stays while the level is still info.
    QTest::newRow("no logger name before a later colon")
        << "INFO: loaded 3 files: a, b" << QStringList{"info|INFO: loaded 3 files: a, b\n"};
    QTest::newRow("bare prefix is kept") << "INFO:" << QStringList{"info|INFO:\n"};
    QTest::newRow("a prefix inside the message stays")
        << "INFO:a:x INFO:b:y" << QStringList{"info|x INFO:b:y\n"};
    // Nothing is left once the prefix is removed, and such a record adds no piece.
    QTest::newRow("record reduced to nothing") << "ERROR:x:" << QStringList{};
    QTest::newRow("unprefixed line")
        << "coremlcompiler not found" << QStringList{"plain|coremlcompiler not found\n"};
    QTest::newRow("prefix test is case-sensitive")
        << "info:lower:case" << QStringList{"plain|info:lower:case\n"};
    QTest::newRow("prefix only counts at the start")
        << " INFO:a:b" << QStringList{"plain| INFO:a:b\n"};
  }

  void classifiesRecordByPrefix() {
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    logger().log(line);

    QCOMPARE(described(logger()), expected);
    QCOMPARE(logger().isEmpty(), expected.isEmpty());
  }

  // A very long line is shown as several rows, none longer than the bound, and
  // none splitting a character made of two UTF-16 units.
  void aVeryLongLineTakesSeveralPieces() {
    const QString emoji = QStringLiteral("\U0001F600");
    // A cut at exactly longestPiece units would fall between the two halves of the emoji, so the
    // first piece has to end one unit early.
    const QString line = QString(Logger::longestPiece - 1, 'a') + emoji + QString(10, 'b');
    logger().log(QStringLiteral("WARNING:x:") + line);
    QCOMPARE(logger().pieceCount(), 2);
    // The prefix is removed before the length is measured; otherwise its 10 characters would make
    // this piece shorter.
    QCOMPARE(logger().piece(0).text, QString(Logger::longestPiece - 1, 'a') + "\n");
    QCOMPARE(logger().piece(1).text, emoji + QString(10, 'b') + "\n");
    // The second piece has no prefix of its own and takes its level from the record it was cut
    // from.
    QCOMPARE(logger().piece(1).level, LogLevel::warning);
  }

  // Progress lines that follow each other form a group, in which each replaces the one before. A
  // call with another level ends the group, even if it adds no piece itself.
  void appendsAndReplacesProgress_data() {
    QTest::addColumn<QList<LogCall>>("calls");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("isEmpty");

    const LogCall lineA = appended("A", LogLevel::plain);
    const LogCall lineB = appended("B", LogLevel::plain);
    QTest::newRow("progress group between lines")
        << QList{lineA, progress("P1"), progress("P2"), lineB}
        << QStringList{"plain|A\n", "progress|P2\n", "plain|B\n"} << false;
    QTest::newRow("progress group on a fresh log")
        << QList{progress("P1"), progress("P2"), progress("P3")} << QStringList{"progress|P3\n"}
        << false;
    // P2 must not replace P1: the record between them leaves no piece but still ends the group.
    QTest::newRow("empty record ends a group without adding")
        << QList{progress("P1"), logged("ERROR:x:"), progress("P2")}
        << QStringList{"progress|P1\n", "progress|P2\n"} << false;
    QTest::newRow("empty plain line ends a group without adding")
        << QList{progress("P1"), appended("", LogLevel::plain), progress("P2")}
        << QStringList{"progress|P1\n", "progress|P2\n"} << false;
    // An empty progress line is a redraw to nothing: it takes the place of P1 and stays as an
    // empty piece, unlike an empty line of another level.
    QTest::newRow("empty progress line replaces the previous one")
        << QList{lineA, progress("P1"), progress("")} << QStringList{"plain|A\n", "progress|\n"}
        << false;
    // The log then counts as not empty, as it holds a piece, though that piece is only a line
    // feed.
    QTest::newRow("empty progress line on a fresh log")
        << QList{progress("")} << QStringList{"progress|\n"} << false;
    QTest::newRow("record after a group keeps the last progress line")
        << QList{progress("P1"), progress("P2"), logged("INFO:m:Converting unet")}
        << QStringList{"progress|P2\n", "info|Converting unet\n"} << false;
    QTest::newRow("second group starts after the line that ended the first")
        << QList{progress("P1"), lineB, progress("P2"), progress("P3")}
        << QStringList{"progress|P1\n", "plain|B\n", "progress|P3\n"} << false;
    QTest::newRow("empty plain line on a fresh log")
        << QList{appended("", LogLevel::plain)} << QStringList{} << true;
    // "INFO::" has an empty logger name and is also reduced to nothing.
    QTest::newRow("empty records on a fresh log")
        << QList{logged("ERROR:x:"), logged("INFO::"), appended("", LogLevel::warning)}
        << QStringList{} << true;
  }

  void appendsAndReplacesProgress() {
    QFETCH(QList<LogCall>, calls);
    QFETCH(QStringList, expected);
    QFETCH(bool, isEmpty);

    perform(logger(), calls);

    QCOMPARE(described(logger()), expected);
    QCOMPARE(logger().isEmpty(), isEmpty);
    QCOMPARE(logger().pieceCount(), expected.size());
  }

  void clearingMidGroupStartsTheNextGroupFromEmpty() {
    perform(logger(), {appended("A", LogLevel::plain), progress("P1")});
    QSignalSpy clearedSpy(&logger(), &Logger::cleared);

    logger().clear();

    QVERIFY(logger().isEmpty());
    QCOMPARE(logger().pieceCount(), 0);
    QCOMPARE(logger().plainText(), QString());
    QVERIFY(!logger().hasPreviousContent());
    QCOMPARE(clearedSpy.count(), 1);

    // P2 has to start a new piece; taking the group as still open would mean replacing a piece
    // that is gone.
    perform(logger(), {progress("P2"), progress("P3")});
    QCOMPARE(described(logger()), QStringList{"progress|P3\n"});
    QVERIFY(!logger().isEmpty());
  }

  // A view follows the log through these announcements alone: every change
  // made while the event loop is busy is announced once it is free, by one
  // `changed`; clearing is announced at once.
  void announcesChangesOncePerTurnOfTheEventLoop() {
    Logger log(nullptr);
    log.setEchoToStandardOutput(false);
    log.setBound({2, 1000});
    QSignalSpy changedSpy(&log, &Logger::changed);
    QSignalSpy clearedSpy(&log, &Logger::cleared);

    perform(log, {appended("A", LogLevel::plain), progress("P1"), progress("P2"), logged("B")});
    // All four calls are made, but the announcement waits for the event loop.
    QCOMPARE(changedSpy.count(), 0);
    QVERIFY(changedSpy.wait());
    QCOMPARE(changedSpy.count(), 1);
    // A, P2 and B would be three pieces; the bound of two has dropped A by the time the change is
    // announced.
    QCOMPARE(described(log), (QStringList{"progress|P2\n", "plain|B\n"}));

    perform(log, {progress("P3")});
    QVERIFY(changedSpy.wait());
    QCOMPARE(changedSpy.count(), 2);

    log.clear();
    QCOMPARE(clearedSpy.count(), 1);
    // Gives a pending `changed` the chance to arrive; clearing is told by `cleared` alone, so the
    // count stays at two.
    QCoreApplication::processEvents();
    QCOMPARE(changedSpy.count(), 2);
  }

  // A bound is a number of pieces, then a number of characters, and the oldest pieces leave until
  // both hold. The last column counts the pieces that left.
  void keepsTheNewestPiecesWithinTheBound_data() {
    QTest::addColumn<LogBound>("bound");
    QTest::addColumn<QList<LogCall>>("calls");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<qint64>("dropped");
    const QList<LogCall> five{logged("1"), logged("2"), logged("3"), logged("4"), logged("5")};
    QTest::newRow("within both") << LogBound{5, 100} << five
                                 << QStringList{"plain|1\n", "plain|2\n", "plain|3\n", "plain|4\n",
                                                "plain|5\n"}
                                 << qint64(0);
    QTest::newRow("pieces") << LogBound{3, 100} << five
                            << QStringList{"plain|3\n", "plain|4\n", "plain|5\n"} << qint64(2);
    // Characters count the line feeds: two pieces of "n\n" fill four.
    QTest::newRow("characters") << LogBound{100, 4} << five << QStringList{"plain|4\n", "plain|5\n"}
                                << qint64(3);
    // "a long line\n" has 12 characters against a bound of 4, but the newest piece is kept
    // whatever its size.
    QTest::newRow("the newest piece stays though it alone is beyond")
        << LogBound{100, 4} << QList<LogCall>{logged("1"), logged("a long line")}
        << QStringList{"plain|a long line\n"} << qint64(1);
    // With P the log holds 2 + 2 + 2 = 6 characters. The redraw makes it 2 + 2 + 7 = 11, dropping
    // "1" leaves 9 and dropping "2" leaves 7, which fits in 8.
    QTest::newRow("a progress redraw that grows the text")
        << LogBound{100, 8}
        << QList<LogCall>{logged("1"), logged("2"), progress("P"), progress("P 100%")}
        << QStringList{"progress|P 100%\n"} << qint64(2);
    // Only "1" counts as dropped: P1 and P2 were replaced by redraws, not pushed out by the bound.
    QTest::newRow("a progress group goes on after drops")
        << LogBound{2, 100}
        << QList<LogCall>{logged("1"), logged("2"), progress("P1"), progress("P2"), progress("P3")}
        << QStringList{"plain|2\n", "progress|P3\n"} << qint64(1);
  }

  void keepsTheNewestPiecesWithinTheBound() {
    QFETCH(LogBound, bound);
    QFETCH(QList<LogCall>, calls);
    QFETCH(QStringList, kept);
    QFETCH(qint64, dropped);
    Logger log(nullptr);
    log.setEchoToStandardOutput(false);
    log.setBound(bound);

    perform(log, calls);

    QCOMPARE(described(log), kept);
    QCOMPARE(log.droppedPieceCount(), dropped);

    log.clear();
    QCOMPARE(log.droppedPieceCount(), 0);
  }

  // A converter that never stops printing keeps the log at its bound.
  void aLongFloodStaysAtTheBound() {
    Logger log(nullptr);
    log.setEchoToStandardOutput(false);
    log.setBound({1000, 1'000'000});
    // Each pass adds two pieces, since the line ends the group of the bar before it. Of 200,000
    // pieces 1000 stay, which are the last 500 passes, 99500 to 99999. They hold about 10,500
    // characters, so the piece bound is the one that decides.
    for (int line = 0; line < 100'000; ++line) {
      log.log(QStringLiteral("INFO:tool:line %1").arg(line));
      log.append(QStringLiteral("bar %1").arg(line), LogLevel::progress);
    }
    QCOMPARE(log.pieceCount(), 1000);
    QCOMPARE(log.droppedPieceCount(), 199'000);
    QCOMPARE(log.piece(0).text, QStringLiteral("line 99500\n"));
    QCOMPARE(log.piece(999).text, QStringLiteral("bar 99999\n"));
  }

  void isEmptyIsAnnouncedOnlyWhenItChanges() {
    Logger log(nullptr);
    log.setEchoToStandardOutput(false);
    QSignalSpy emptySpy(&log, &Logger::isEmptyChanged);
    perform(log, {logged("1"), logged("2"), progress("P")});
    // Only the first line turns an empty log into a filled one.
    QCOMPARE(emptySpy.count(), 1);
    log.clear();
    // Clearing a log that is already empty announces nothing, so the second signal comes from the
    // first clear.
    log.clear();
    QCOMPARE(emptySpy.count(), 2);
  }

  void echoesEachAppendedLine() {
    logger().setEchoToStandardOutput(true);
    StandardOutputCapture capture;

    perform(logger(), {logged("INFO:a:first"), appended("", LogLevel::plain), logged("ERROR:x:"),
                       progress("P1"), progress(""), appended("last", LogLevel::warning)});

    // Empty plain lines and records reduced to nothing are not echoed, as they add no piece. Each
    // progress line is echoed, though in the log the empty one replaces P1; it gives the blank
    // line here.
    QCOMPARE(capture.finish(), QByteArray("first\nP1\n\nlast\n"));
  }

  // The colours that pass differ by background: on white a luminance of at most about 0.18 reaches
  // 4.5:1, on the dark one it takes at least about 0.23.
  void levelColoursAreReadableOnTheirBackground_data() {
    QTest::addColumn<bool>("darkBackground");
    QTest::addColumn<QColor>("background");
    QTest::newRow("light") << false << QColor(Qt::white);
    QTest::newRow("dark") << true << QColor(0x1e, 0x1e, 0x1e);
  }

  void levelColoursAreReadableOnTheirBackground() {
    QFETCH(bool, darkBackground);
    QFETCH(QColor, background);
    const QMetaEnum levels = QMetaEnum::fromType<LogLevel>();
    // Goes through the enum's own keys, so a level added later is checked as well.
    for (int i = 0; i < levels.keyCount(); ++i) {
      const auto level = LogLevel(levels.value(i));
      const double ratio = contrastRatio(Logger::levelColour(level, darkBackground), background);
      // 4.5:1 is the usual floor for body text.
      QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(levelName(level)).arg(ratio)));
    }
  }

private:
  // One logger for the whole process: what a test leaves in it stays until init() runs again.
  static Logger &logger() { return Logger::shared(); }
};

QTEST_MAIN(LoggerTest)
#include "tst_Logger.moc"
