#include "log/StandardOutputWriter.h"

#include <QByteArrayList>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Both ends of a pipe, closed when it goes.
class Pipe {
public:
  Pipe() {
    if (::pipe2(m_ends, O_CLOEXEC) != 0) {
      m_ends[0] = m_ends[1] = -1;
    }
  }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  Pipe(const Pipe &) = delete;
  Pipe &operator=(const Pipe &) = delete;

  bool isOpen() const { return m_ends[0] >= 0; }
  int reader() const { return m_ends[0]; }
  int writer() const { return m_ends[1]; }
  void closeReader() { closeEnd(0); }
  void closeWriter() { closeEnd(1); }

  // Reads what the writer sends until it has nothing left to send.
  QByteArray drain(StandardOutputWriter &writer) const {
    QByteArray content;
    bool finished = false;
    while (true) {
      pollfd readable{reader(), POLLIN, 0};
      if (::poll(&readable, 1, 10) > 0) {
        char buffer[65536];
        const ssize_t count = ::read(reader(), buffer, sizeof buffer);
        if (count <= 0) {
          break;
        }
        content.append(buffer, count);
      } else if (finished) {
        break; // written before the poll and nothing came: all is read
      } else {
        finished = writer.waitUntilWritten(0ms);
      }
    }
    return content;
  }

private:
  void closeEnd(int end) {
    if (m_ends[end] >= 0) {
      ::close(m_ends[end]);
    }
    m_ends[end] = -1;
  }

  int m_ends[2];
};

QString pathOf(int descriptor) {
  return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
}

} // namespace

class TestStandardOutputWriter : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { StandardOutputWriter::guardStandardStreams(); }

  void writesEachLineWhole() {
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    StandardOutputWriter writer(pipe.writer());

    writer.writeLine(u"Arguments [\"-o\", \"/tmp/Out\"]");
    {
      const StandardOutputWriter::Batch batch(writer);
      writer.writeLine(u"");
      {
        const StandardOutputWriter::Batch nested(writer);
        writer.writeLine(QString::fromUtf8("\u2588\u258F 42%|\rnext"));
      }
      writer.writeLine(u"caf\u00e9");
      // Nothing of a batch is queued before it closes.
      QVERIFY(writer.waitUntilWritten(5s));
      QCOMPARE(pipe.drain(writer), QByteArray("Arguments [\"-o\", \"/tmp/Out\"]\n"));
    }
    writer.writeLine(u"after");

    QCOMPARE(pipe.drain(writer),
             QString::fromUtf8("\n\u2588\u258F 42%|\rnext\ncaf\u00e9\nafter\n").toUtf8());
    QVERIFY(!writer.hasStopped());
    QCOMPARE(writer.droppedLineCount(), 0);
  }

  // The queued lines are encoded together, by hand, ASCII a block at a time:
  // every character comes out as Qt's encoder encodes it line by line, on
  // either side of a block's edge, a lone surrogate half included, also one
  // that ends a line before the next, batched or not.
  void queuedLinesAreEncodedAsQtEncodesThem_data() {
    QTest::addColumn<bool>("batched");
    QTest::newRow("in a batch") << true;
    QTest::newRow("line by line") << false;
  }
  void queuedLinesAreEncodedAsQtEncodesThem() {
    QFETCH(bool, batched);
    const QString ascii(13, u'a');
    const QStringList lines{ascii + QString::fromUtf8("\u00e9\u2588\U0001F917") + ascii,
                            QString::fromUtf8("\u2588\u2588\u2588\u258e      | 26/79"),
                            ascii + QChar(0xD83D) + ascii,
                            QString(QChar(0xDC00)) + QStringLiteral("x"),
                            QString(7, u'b') + QChar(0xD83D),
                            QString(QChar(0xDC00)),
                            QStringLiteral("last")};
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    StandardOutputWriter writer(pipe.writer());
    QByteArray expected;
    {
      std::optional<StandardOutputWriter::Batch> batch;
      if (batched) {
        batch.emplace(writer);
      }
      for (const QString &line : lines) {
        writer.writeLine(line);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        expected += QByteArray(encoder.encode(line)) + '\n';
      }
    }
    QCOMPARE(pipe.drain(writer), expected);
  }

  // Threads that each hold batches at the same time (two runs reading their
  // converters) lose no line, each line stays whole, and each thread's lines
  // keep their order, whether a batch was handed over or copied behind another.
  void batchesOfSeveralThreadsKeepTheirLines() {
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    constexpr int threads = 3;
    constexpr int batches = 200;
    constexpr int linesPerBatch = 20;
    StandardOutputWriter writer(pipe.writer(), 64 * 1024 * 1024);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threads; ++thread) {
      writers.emplace_back([&writer, thread] {
        for (int batch = 0; batch < batches; ++batch) {
          const StandardOutputWriter::Batch open(writer);
          for (int line = 0; line < linesPerBatch; ++line) {
            writer.writeLine(
                QStringLiteral("thread %1 line %2").arg(thread).arg(batch * 100 + line));
          }
        }
      });
    }
    QByteArray content;
    for (std::thread &thread : writers) {
      thread.join();
    }
    content = pipe.drain(writer);
    QMap<QByteArray, int> countsPerThread;
    QMap<QByteArray, int> lastLinePerThread;
    for (const QByteArray &line : content.split('\n')) {
      if (!line.isEmpty()) {
        const QList<QByteArray> words = line.split(' ');
        QVERIFY2(line.startsWith("thread ") && words.size() == 4, line.constData());
        ++countsPerThread[words[1]];
        const int number = words[3].toInt();
        QVERIFY2(number > lastLinePerThread.value(words[1], -1), line.constData());
        lastLinePerThread[words[1]] = number;
      }
    }
    QCOMPARE(countsPerThread.size(), threads);
    for (const int count : countsPerThread) {
      QCOMPARE(count, batches * linesPerBatch);
    }
    QCOMPARE(writer.droppedLineCount(), 0);
  }

  // Lines are gathered into batches, yet a lone line still goes out by itself,
  // with nobody waiting for it.
  void aLoneLineGoesOutWithoutBeingWaitedFor() {
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    StandardOutputWriter writer(pipe.writer());

    writer.writeLine(u"Starting python converter");

    pollfd readable{pipe.reader(), POLLIN, 0};
    QCOMPARE(::poll(&readable, 1, 5000), 1);
    char buffer[64];
    const ssize_t count = ::read(pipe.reader(), buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer, int(std::max<ssize_t>(count, 0))),
             QByteArray("Starting python converter\n"));
  }

  // A reader that does not read: the caller goes on, lines beyond the bound are
  // dropped, and once the reader catches up a notice counts exactly what it missed.
  // Lines written in batches are kept or dropped one by one all the same.
  void readerThatNeverReadsCostsOnlyDroppedLines_data() {
    QTest::addColumn<int>("batchLines");
    QTest::newRow("line by line") << 1;
    QTest::newRow("in batches within the bound") << 100;
    QTest::newRow("in batches beyond the bound") << 2000;
  }
  void readerThatNeverReadsCostsOnlyDroppedLines() {
    QFETCH(int, batchLines);
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    ::fcntl(pipe.writer(), F_SETPIPE_SZ, 4096);
    StandardOutputWriter writer(pipe.writer(), 8192);
    constexpr int lineCount = 20000;

    for (int first = 0; first < lineCount; first += batchLines) {
      std::optional<StandardOutputWriter::Batch> batch;
      if (batchLines > 1) {
        batch.emplace(writer);
      }
      for (int i = first; i < std::min(first + batchLines, lineCount); ++i) {
        writer.writeLine(QStringLiteral("line %1 of the flood").arg(i));
      }
    }
    QVERIFY(!writer.waitUntilWritten(50ms));
    const qint64 dropped = writer.droppedLineCount();
    QVERIFY(dropped > lineCount / 2);

    QByteArrayList lines = pipe.drain(writer).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray()); // the stream ends with a whole line
    static const QRegularExpression linePattern(QStringLiteral("^line (\\d+) of the flood$"));
    static const QRegularExpression noticePattern(QStringLiteral(
        "^\\((\\d+) lines not copied to standard output: its reader fell behind\\)$"));
    int expected = 0;
    qint64 noticed = 0;
    for (const QByteArray &line : lines) {
      if (const auto notice = noticePattern.match(QString::fromUtf8(line)); notice.hasMatch()) {
        noticed += notice.captured(1).toLongLong();
        expected += notice.captured(1).toInt();
        continue;
      }
      const auto match = linePattern.match(QString::fromUtf8(line));
      QVERIFY2(match.hasMatch(), line.constData());
      // Lines keep their order, and every gap is one the notices account for.
      QCOMPARE(match.captured(1).toInt(), expected);
      ++expected;
    }
    QCOMPARE(expected, lineCount);
    QCOMPARE(noticed, dropped);
    QCOMPARE(writer.droppedLineCount(), dropped);
  }

  void closedReaderStopsTheCopy() {
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    pipe.closeReader();
    StandardOutputWriter writer(pipe.writer());

    writer.writeLine(u"nobody reads this");

    QVERIFY(writer.waitUntilWritten(10s));
    QVERIFY(writer.hasStopped());
    writer.writeLine(u"nor this");
    QVERIFY(writer.waitUntilWritten(0ms));
  }

  // A reader that goes away while the writer waits on a full pipe.
  void readerLeavingDuringAWriteStopsTheCopy() {
    Pipe pipe;
    QVERIFY(pipe.isOpen());
    StandardOutputWriter writer(pipe.writer());
    writer.writeLine(QString(200000, QLatin1Char('x')));
    QVERIFY(!writer.waitUntilWritten(50ms));

    pipe.closeReader();

    QVERIFY(writer.waitUntilWritten(10s));
    QVERIFY(writer.hasStopped());
  }

  void closedStandardDescriptorsOpenOnDevNull() {
    const int savedInput = ::dup(STDIN_FILENO);
    const int savedOutput = ::dup(STDOUT_FILENO);
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);

    StandardOutputWriter::guardStandardStreams();
    const QString input = pathOf(STDIN_FILENO);
    const QString output = pathOf(STDOUT_FILENO);
    const int inputMode = ::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE;
    const int outputMode = ::fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE;
    ::dup2(savedInput, STDIN_FILENO);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedInput);
    ::close(savedOutput);

    QCOMPARE(input, QStringLiteral("/dev/null"));
    QCOMPARE(output, QStringLiteral("/dev/null"));
    QCOMPARE(inputMode, O_RDONLY);
    QCOMPARE(outputMode, O_WRONLY);
    struct sigaction pipeAction {};
    ::sigaction(SIGPIPE, nullptr, &pipeAction);
    QVERIFY(pipeAction.sa_handler == SIG_IGN);
  }

  void openDescriptorsAreLeftAlone() {
    const QString before = pathOf(STDERR_FILENO);
    StandardOutputWriter::guardStandardStreams();
    QCOMPARE(pathOf(STDERR_FILENO), before);
  }
};

QTEST_GUILESS_MAIN(TestStandardOutputWriter)
#include "tst_StandardOutputWriter.moc"
