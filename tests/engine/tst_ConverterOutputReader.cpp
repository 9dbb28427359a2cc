#include "InterpretedOutput.h"
#include "LogLines.h"
#include "engine/ConverterOutputBatch.h"
#include "engine/ConverterOutputInterpreter.h"
#include "engine/ConverterOutputReader.h"
#include "engine/Utf8StreamDecoder.h"

#include <QTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

using Kind = ConverterOutputBatch::Kind;

namespace {

// What a run shows of its output, in a form QCOMPARE can show.
struct Shown {
  QStringList log;     // "<level>:<text>"
  QStringList steps;   // every step change
  QStringList records; // every record as printed
  QString progress;    // the last progress
  QString lastError;
};

// The output as the interpreter sees it in one go, without a thread.
Shown interpretedDirectly(const QByteArray &output) {
  const Outcome direct = interpret({output});
  return {direct.log, direct.steps, direct.records, direct.finalProgress, direct.lastError};
}

// Replays batches the way a run shows them.
class Replay {
public:
  Replay() { m_logger.setEchoToStandardOutput(false); }

  void apply(const ConverterOutputBatch &batch) {
    for (const ConverterOutputBatch::Entry &entry : batch.entries()) {
      switch (entry.kind) {
      case Kind::logLine:
        m_logger.keep(batch.text(entry), batch.level(entry));
        break;
      case Kind::recordEnded:
        m_shown.records << batch.text(entry).toString();
        break;
      case Kind::stepChanged:
        m_shown.steps << Converter::description(batch.step(entry));
        break;
      case Kind::progress:
        m_shown.progress = describe(batch.progress(entry));
        break;
      case Kind::barRedrawn:
      case Kind::unnamedWorkStarted:
        break;
      }
    }
    m_shown.lastError = batch.lastError();
  }
  // Takes every batch waiting.
  void takeFrom(ConverterOutputReader &reader) {
    ConverterOutputBatch batch;
    while (reader.takeBatch(batch)) {
      apply(batch);
      batch.clear();
    }
  }
  Shown shown() const {
    Shown shown = m_shown;
    shown.log = logLines(m_logger);
    return shown;
  }

private:
  Logger m_logger{nullptr};
  Shown m_shown{{}, {}, {}, QStringLiteral("none"), {}};
};

void compareShown(const Shown &actual, const Shown &expected) {
  QCOMPARE(actual.log, expected.log);
  QCOMPARE(actual.steps, expected.steps);
  QCOMPARE(actual.records, expected.records);
  QCOMPARE(actual.progress, expected.progress);
  QCOMPARE(actual.lastError, expected.lastError);
}

QByteArray bar(int done, bool ended = false) {
  return "\rRunning MIL default pipeline: " + QByteArray::number(done * 10) +
         "%|\xe2\x96\x88\xe2\x96\x8f | " + QByteArray::number(done) + "/10 [00:01<00:02]" +
         (ended ? "\n" : "");
}

// A short conversion: step markers, bars redrawn many times over (three bytes
// characters included), a record glued to an open bar, "\r\n", a malformed
// byte, the parser's complaint, an error, and a last line without its end.
QByteArray sampleOutput() {
  QByteArray output = "WARNING:__main__:stand-in\nINFO:__main__:Converting unet\n";
  for (int done = 0; done <= 10; ++done) {
    output += bar(done, done == 10);
  }
  output += "INFO:__main__:Converting text_encoder\n" + bar(3) + bar(4) +
            "WARNING:x:glued to the bar\n" + "odd byte \xff here\r\n" +
            "usage: BrevantoTools [-h]\n" + "ERROR:__main__:it broke\n" +
            "INFO:__main__:Quantizing weights\n" + bar(5) + bar(6) + "no end";
  return output;
}

// A pipe whose ends close when it goes.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read = ends[0];
      write = ends[1];
      ::fcntl(read, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pipe() { closeWriter(); }
  void closeWriter() {
    if (write >= 0) {
      ::close(write);
      write = -1;
    }
  }
  bool writeAll(QByteArrayView bytes) const {
    for (qsizetype at = 0; at < bytes.size();) {
      const ssize_t written = ::write(write, bytes.data() + at, std::size_t(bytes.size() - at));
      if (written <= 0) {
        return false;
      }
      at += written;
    }
    return true;
  }
};

// The reader takes over the read end.
std::unique_ptr<ConverterOutputReader> readerOf(Pipe &pipe, std::atomic<int> *ready = nullptr) {
  auto reader = std::make_unique<ConverterOutputReader>(pipe.read, false, [ready] {
    if (ready != nullptr) {
      ++*ready;
    }
  });
  pipe.read = -1;
  return reader;
}

} // namespace

class TestConverterOutputReader : public QObject {
  Q_OBJECT

private slots:
  // A write to a pipe whose reader has gone fails instead of ending the test.
  void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }

  // Whatever the pipe carries per write, and whenever the batches are taken,
  // what is shown is what the interpreter makes of the whole output at once.
  void showsWhatTheInterpreterMakesOfTheOutput_data() {
    QTest::addColumn<int>("writeSize");
    QTest::addColumn<bool>("takenWhileRunning");
    QTest::newRow("one write, taken at the end") << 1 << false;
    QTest::newRow("a byte per write, taken while running") << 1 << true;
    QTest::newRow("seven bytes per write, taken while running") << 7 << true;
    QTest::newRow("the whole output in one write") << 0 << true;
  }
  void showsWhatTheInterpreterMakesOfTheOutput() {
    QFETCH(int, writeSize);
    QFETCH(bool, takenWhileRunning);
    const QByteArray output = sampleOutput();
    const Shown expected = interpretedDirectly(output);
    QVERIFY(expected.steps.contains("Compress"));
    QVERIFY(expected.log.contains("plain:odd byte \uFFFD here"));

    Pipe pipe;
    QVERIFY(pipe.write >= 0);
    const auto reader = readerOf(pipe);
    Replay replay;
    const qsizetype step = writeSize > 0 ? writeSize : output.size();
    for (qsizetype at = 0; at < output.size(); at += step) {
      QVERIFY(pipe.writeAll(QByteArrayView(output).sliced(at, std::min(step, output.size() - at))));
      if (takenWhileRunning) {
        replay.takeFrom(*reader);
      }
    }
    pipe.closeWriter();
    reader->finish();
    replay.takeFrom(*reader);
    compareShown(replay.shown(), expected);
  }

  // A bar that is not redrawn again is shown after a short quiet, a line
  // without its line feed (a prompt) after a longer one, with the tool still running.
  void heldOutputIsShownAfterQuiet_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("logged");
    QTest::newRow("an open bar") << bar(4) << "Running MIL default pipeline| 4/10 [00:01<00:02]|0.4"
                                 << "progress:Running MIL default pipeline: 40%|█▏ | 4/10 "
                                    "[00:01<00:02]";
    QTest::newRow("a prompt") << QByteArray("Overwrite? [y/N] ") << "none"
                              << "plain:Overwrite? [y/N]";
  }
  void heldOutputIsShownAfterQuiet() {
    QFETCH(QByteArray, output);
    QFETCH(QString, progress);
    QFETCH(QString, logged);
    Pipe pipe;
    std::atomic<int> ready = 0;
    const auto reader = readerOf(pipe, &ready);
    Replay replay;
    QVERIFY(pipe.writeAll(output));
    // The owner is told when there is something to take.
    QTRY_VERIFY_WITH_TIMEOUT(ready > 0 && (replay.takeFrom(*reader), !replay.shown().log.isEmpty()),
                             10000);
    QCOMPARE(replay.shown().log, QStringList{logged});
    QCOMPARE(replay.shown().progress, progress);
  }

  // A redraw that a later one replaced counts once the pipe is empty, before
  // the later one is applied after its quiet: a bar redrawn more often than
  // that still moves.
  void aReplacedRedrawIsShownOnceThePipeIsEmpty() {
    Pipe pipe;
    const auto reader = readerOf(pipe);
    QVERIFY(pipe.writeAll(bar(3) + bar(4)));
    QStringList progress;
    ConverterOutputBatch batch;
    QTRY_VERIFY_WITH_TIMEOUT((std::invoke([&] {
                                while (reader->takeBatch(batch)) {
                                  for (const ConverterOutputBatch::Entry &entry : batch.entries()) {
                                    if (entry.kind == Kind::progress) {
                                      progress << describe(batch.progress(entry));
                                    }
                                  }
                                  batch.clear();
                                }
                              }),
                              progress.size() == 2),
                             10000);
    QCOMPARE(progress, (QStringList{"Running MIL default pipeline| 3/10 [00:01<00:02]|0.3",
                                    "Running MIL default pipeline| 4/10 [00:01<00:02]|0.4"}));
  }

  // A flood after a quiet stretch: its first read (the reader's buffer holds
  // 64 KiB) is handed over at once rather than with the next reads, and the rest
  // of the flood, batched as usual, still shows every record once and in order.
  void aFloodsFirstReadIsHandedOverAtOnce() {
    constexpr qsizetype readBytes = qsizetype(64) << 10;
    QByteArray output;
    for (int line = 0; output.size() < 16 * readBytes; ++line) {
      output += "INFO:__main__:line " + QByteArray::number(line) + "\n";
      if (line % 500 == 0) {
        output += bar(line / 500 % 10) + bar(line / 500 % 10 + 1, true);
      }
    }
    const qsizetype firstPart = 8 * readBytes;
    const Shown expected = interpretedDirectly(output);

    Pipe pipe;
    // The flood's first part waits in the pipe before the reader starts.
    QVERIFY(::fcntl(pipe.write, F_SETPIPE_SZ, int(2 * firstPart)) >= 2 * firstPart);
    QVERIFY(pipe.writeAll(QByteArrayView(output).first(firstPart)));
    std::atomic<int> ready = 0;
    const auto reader = readerOf(pipe, &ready);
    QTRY_VERIFY_WITH_TIMEOUT(ready > 0, 10000);
    ConverterOutputBatch first;
    QVERIFY(reader->takeBatch(first));
    // About one read's characters, where a flood's batch waits for 256 Ki.
    QVERIFY2(first.textSize() < 2 * readBytes, QByteArray::number(first.textSize()));
    Replay replay;
    replay.apply(first);

    std::atomic<bool> written = false;
    std::atomic<bool> done = false;
    std::thread writer([&] {
      written = pipe.writeAll(QByteArrayView(output).sliced(firstPart));
      pipe.closeWriter();
      done = true;
    });
    while (!done) {
      replay.takeFrom(*reader);
      std::this_thread::yield();
    }
    writer.join();
    QVERIFY(written);
    reader->finish();
    replay.takeFrom(*reader);
    compareShown(replay.shown(), expected);
  }

  // A helper the tool left behind may hold the pipe open and write on: the
  // end still comes, with what the pipe held, and so does an abandoned read.
  void endsWhileTheWriteEndStaysOpen() {
    Pipe pipe;
    const auto finished = readerOf(pipe);
    QVERIFY(pipe.writeAll("INFO:__main__:Converting unet\nlast words"));
    finished->finish();
    Replay replay;
    replay.takeFrom(*finished);
    QCOMPARE(replay.shown().log, (QStringList{"info:Converting unet", "plain:last words"}));

    Pipe busy;
    std::atomic<bool> writing = true;
    std::thread helper([&] {
      while (writing && busy.writeAll("INFO:__main__:still here\n")) {
      }
    });
    { const auto abandoned = readerOf(busy); }
    // The read end is gone: the helper's writes fail from now on.
    writing = false;
    helper.join();
  }

  // A bar or a progress that a later one replaces before a record ends takes
  // the later state in its place; a record (or, for a progress, a step change)
  // in between keeps both.
  void laterStatesReplaceEarlierOnesInPlace() {
    const ConverterOutputBatch::ProgressView first{u"a", u"1", 0.1F};
    const ConverterOutputBatch::ProgressView second{u"a", u"2", 0.2F};
    ConverterOutputBatch batch;
    batch.addProgress(first);
    batch.addBarRedraw(u"bar 1");
    batch.addLogLine(u"line", LogLevel::plain);
    batch.addProgress(second);
    batch.addBarRedraw(u"bar 2");
    batch.addRecord(u"bar 2 ended");
    batch.addProgress(first);
    batch.addBarRedraw(u"bar 3");
    batch.addStepChange(Converter::Step::convertUnet);
    batch.addProgress(std::nullopt);

    QStringList entries;
    for (const ConverterOutputBatch::Entry &entry : batch.entries()) {
      switch (entry.kind) {
      case Kind::progress:
        entries << "progress " + describe(batch.progress(entry));
        break;
      case Kind::stepChanged:
        entries << "step " + Converter::description(batch.step(entry));
        break;
      default:
        entries << batch.text(entry).toString();
      }
    }
    QCOMPARE(entries,
             (QStringList{"progress a|2|0.2", "bar 2", "line", "bar 2 ended", "progress a|1|0.1",
                          "bar 3", "step Convert Unet", "progress none"}));
    batch.clear();
    QVERIFY(batch.isEmpty());
    batch.addBarRedraw(u"again");
    QCOMPARE(batch.text(batch.entries().front()), u"again");
  }

  // A progress read from a bar takes its texts from the bar's copy in the batch;
  // a later redraw that replaces the bar leaves them, and a progress from a text
  // the reader has moved on from is copied.
  void progressSharesTheTextOfItsBar() {
    const QString bar = QStringLiteral("Running: 10%|#| 1/10");
    QString reused = QStringLiteral("Later: 20%|##| 2/10");
    ConverterOutputBatch batch;
    batch.addBarRedraw(bar);
    batch.addProgress(ConverterOutputBatch::ProgressView{QStringView(bar).first(7),
                                                         QStringView(bar).sliced(15), 0.1F});
    batch.addBarRedraw(u"Running: 20%|##| 2/10");
    batch.addRecord(u"INFO:x:done");
    batch.forgetSource();
    batch.addProgress(ConverterOutputBatch::ProgressView{QStringView(reused).first(5),
                                                         QStringView(reused).sliced(14), 0.2F});
    reused.fill(u'x');

    QStringList entries;
    for (const ConverterOutputBatch::Entry &entry : batch.entries()) {
      entries << (entry.kind == Kind::progress ? describe(batch.progress(entry))
                                               : batch.text(entry).toString());
    }
    QCOMPARE(entries, (QStringList{"Running: 20%|##| 2/10", "Running| 1/10|0.1", "INFO:x:done",
                                   "Later| 2/10|0.2"}));
  }

  // A log line takes its text from the record or bar told just before it, not
  // a copy; a later redraw that replaces that bar leaves the line's text, and
  // a text the reader has moved on from is copied.
  void logLinesShareTheTextOfTheirRecord() {
    const QString firstBar = QStringLiteral(" Running: 10%|#| ");
    const QString record = QStringLiteral("INFO:x:done");
    QString reused = QStringLiteral("abc");
    ConverterOutputBatch batch;
    batch.addBarRedraw(firstBar);
    batch.addLogLine(QStringView(firstBar).sliced(1, 15), LogLevel::progress);
    batch.addBarRedraw(u"Running: 20%|##|");
    batch.addRecord(record);
    batch.addLogLine(QStringView(record).sliced(7), LogLevel::info);
    batch.addRecord(reused);
    batch.forgetSource();
    reused[0] = u'x';
    batch.addLogLine(reused, LogLevel::plain);

    QStringList texts;
    for (const ConverterOutputBatch::Entry &entry : batch.entries()) {
      texts << batch.text(entry).toString();
    }
    QCOMPARE(texts, (QStringList{"Running: 20%|##|", "Running: 10%|#|", "INFO:x:done", "done",
                                 "abc", "xbc"}));
    QCOMPARE(batch.textSize(), firstBar.size() + 16 + record.size() + 3 + 3);
  }
};

QTEST_GUILESS_MAIN(TestConverterOutputReader)
#include "tst_ConverterOutputReader.moc"
