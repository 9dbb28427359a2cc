// Takes in a converter flood the way the application does: the C flood producer,
// standing in as the bundle's converter, prints N lines shaped like a conversion
// through a real ConverterProcess and the shared Logger (its copy to standard
// output included, sent to /dev/null) until the run's end is judged. The floor is
// the same producer, command and environment drained by a bare QProcess that
// discards every byte. Prints lines per second for both, their ratio and the cost
// per line, as medians of several paired repetitions.
#include "ReportStream.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"
#include "engine/ExternalTools.h"
#include "log/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

const QList<int> lineCounts{100'000, 1'000'000};
constexpr int defaultRepetitions = 5;
// Beyond these the run is reported as missing its target.
constexpr double ratioTarget = 1.5;
constexpr double growthTarget = 1.3;

struct BenchOptions {
  QString producer;
  int repetitions = defaultRepetitions;
  QList<int> lineCounts = ::lineCounts;
};

// One run of one reader. The stream time starts at the first byte, leaving out
// the child's start-up; the CPU time is the reader's own (this process).
struct RunTimes {
  qint64 wallNs = 0;
  qint64 streamNs = 0;
  qint64 cpuNs = 0;
  qint64 bytes = 0;
  qint64 reads = 0;
};

// Medians over the repetitions of one side at one size.
struct SideSummary {
  double wallNs = 0;
  double streamNs = 0;
  double cpuNs = 0;
  double reads = 0;
};

struct LeastWork {
  double nsPerLine = 0;
  double fileNsPerLine = 0; // of which the copy to the file (the run's log file)
};

struct Summary {
  int lines = 0;
  qint64 bytes = 0;
  LeastWork leastWork;
  SideSummary app;
  SideSummary floor;
  double wallRatio = 0;   // app / floor, paired per repetition
  double streamRatio = 0; // the same from the first byte on
};

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  const qsizetype middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

[[noreturn]] void fail(const QString &message) {
  std::fprintf(stderr, "bench_output_ingest: %s\n", qPrintable(message));
  std::exit(1);
}

BenchOptions parseOptions(const QStringList &arguments) {
  BenchOptions options;
  for (qsizetype index = 1; index < arguments.size(); ++index) {
    const QString &argument = arguments[index];
    const bool hasValue = index + 1 < arguments.size();
    if (argument == QLatin1String("--producer") && hasValue) {
      options.producer = QFileInfo(arguments[++index]).absoluteFilePath();
    } else if (argument == QLatin1String("--repetitions") && hasValue) {
      options.repetitions = std::max(1, arguments[++index].toInt());
    } else if (argument == QLatin1String("--lines") && hasValue) {
      // One size only, for a profiler's run.
      options.lineCounts = {std::max(1, arguments[++index].toInt())};
    } else {
      fail(QStringLiteral("usage: bench_output_ingest [--producer <path>] [--repetitions <n>] "
                          "[--lines <n>]"));
    }
  }
  if (options.producer.isEmpty()) {
    options.producer =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_flood_producer");
  }
  return options;
}

// A model conversion with every step marker the flood can carry.
ModelChoices floodChoices(const QString &outputFolder) {
  ModelChoices choices;
  choices.outputLocation = QUrl::fromLocalFile(outputFolder);
  choices.huggingfaceIdentifier = QStringLiteral("bench/flood");
  choices.convertUnet = true;
  choices.convertTextEncoder = true;
  choices.convertVaeEncoder = true;
  choices.convertVaeDecoder = true;
  choices.compression = Compression::quantizied6bit;
  return choices;
}

qint64 processCpuNs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times a reader from just before its launch to its end; `firstByte` is called by
// the reader when its first output arrives.
class RunClock {
public:
  RunClock() {
    m_cpuStart = processCpuNs();
    m_timer.start();
  }
  void firstByte() {
    ++m_reads;
    if (m_firstByteNs < 0) {
      m_firstByteNs = m_timer.nsecsElapsed();
    }
  }
  RunTimes stop(qint64 bytes) const {
    const qint64 wall = m_timer.nsecsElapsed();
    return RunTimes{wall, wall - std::max<qint64>(m_firstByteNs, 0), processCpuNs() - m_cpuStart,
                    bytes, m_reads};
  }

private:
  QElapsedTimer m_timer;
  qint64 m_cpuStart = 0;
  qint64 m_firstByteNs = -1;
  qint64 m_reads = 0;
};

// The application's path: every chunk decoded, interpreted and logged.
std::unique_ptr<ConverterProcess> floodRun(const ModelChoices &choices,
                                           const ExternalTools &tools) {
  return ConverterProcess::forCommand(modelCommand(choices, true), tools, Logger::shared());
}

RunTimes timeApplicationRun(const ModelChoices &choices, const ExternalTools &tools) {
  Logger::shared().clear();
  const std::unique_ptr<ConverterProcess> run = floodRun(choices, tools);
  QEventLoop loop;
  QObject::connect(run.get(), &ConverterProcess::finished, &loop, &QEventLoop::quit);
  RunClock clock;
  // The run reads on a thread of its own: its first output counts once the log
  // has it, and each of the log's updates counts as a read.
  QObject::connect(&Logger::shared(), &Logger::changed, &loop, [&] { clock.firstByte(); });
  run->start();
  loop.exec();
  const RunTimes times = clock.stop(0);
  if (run->currentStep() != ConverterProcess::Step::done || Logger::shared().isEmpty()) {
    fail(QStringLiteral("the application's run did not reach its end marker"));
  }
  return times;
}

// The floor: the same child drained by a reader that throws the bytes away.
RunTimes timeFloorRun(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  RunClock clock;
  qint64 received = 0;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
    clock.firstByte();
    received += process.readAllStandardOutput().size();
  });
  process.start();
  if (!process.waitForStarted()) {
    fail(QStringLiteral("the floor's child could not be launched: ") + process.errorString());
  }
  loop.exec();
  received += process.readAllStandardOutput().size();
  const RunTimes times = clock.stop(received);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    fail(QStringLiteral("the floor's child failed"));
  }
  return times;
}

// The least this work could cost: the producer's whole output, captured first,
// decoded, cut at its line breaks, each line's level read from its prefix, kept
// in memory already faulted in and copied in UTF-8 to /dev/null and to a file
// (standard output and the run's log file), in reads of a pipe's size. A bar
// redraw that the next one replaces is neither kept nor copied. No signals, no
// interpretation of bars, no view: what any reader that keeps and copies every
// line pays on this machine.
LeastWork leastWorkPerLine(const QString &program, const QStringList &arguments, int lines,
                           int repetitions) {
  QProcess producer;
  producer.setProgram(program);
  producer.setArguments(arguments);
  producer.setStandardInputFile(QProcess::nullDevice());
  producer.start();
  if (!producer.waitForFinished(-1) || producer.exitCode() != 0) {
    fail(QStringLiteral("the producer failed"));
  }
  const QByteArray output = producer.readAllStandardOutput();
  constexpr qsizetype readSize = 64 * 1024;
  QList<double> times, fileTimes;
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    std::vector<char16_t> kept(std::size_t(output.size()) + 1, u'\0'); // faulted in here
    QTemporaryFile logFile;
    QFile standardOutput(QProcess::nullDevice());
    if (!logFile.open() || !standardOutput.open(QIODevice::WriteOnly)) {
      fail(QStringLiteral("cannot open the copies' files"));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QStringEncoder encoder(QStringEncoder::Utf8);
    QString text;
    QString carried;
    QByteArray copy;
    qsizetype keptSize = 0;
    qsizetype levels = 0;
    qint64 fileNs = 0;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype start = 0; start < output.size(); start += readSize) {
      const QByteArrayView read =
          QByteArrayView(output).sliced(start).first(std::min(readSize, output.size() - start));
      text.resize(decoder.requiredSpace(read.size()));
      text.resize(decoder.appendToBuffer(text.data(), read) - text.constData());
      copy.resize(0);
      qsizetype position = 0;
      while (position < text.size()) {
        const qsizetype lineFeed = text.indexOf(u'\n', position);
        const qsizetype carriageReturn = text.indexOf(u'\r', position);
        qsizetype end = lineFeed < 0         ? carriageReturn
                        : carriageReturn < 0 ? lineFeed
                                             : std::min(lineFeed, carriageReturn);
        if (end < 0) {
          carried += QStringView(text).sliced(position);
          break;
        }
        QStringView line = QStringView(text).sliced(position, end - position);
        if (!carried.isEmpty()) {
          carried += line;
          line = carried;
        }
        if (text[end] == u'\n') {
          levels += line.startsWith(u"INFO:") || line.startsWith(u"WARNING:") ||
                    line.startsWith(u"ERROR:");
          if (!line.isEmpty()) {
            std::memcpy(kept.data() + keptSize, line.utf16(), std::size_t(line.size()) * 2);
            keptSize += line.size();
          }
          const qsizetype copied = copy.size();
          copy.resize(copied + encoder.requiredSpace(line.size()) + 1);
          char *copyEnd = encoder.appendToBuffer(copy.data() + copied, line);
          *copyEnd++ = '\n';
          copy.resize(copyEnd - copy.constData());
        }
        carried.resize(0);
        position = end + 1;
      }
      standardOutput.write(copy);
      const qint64 beforeFile = clock.nsecsElapsed();
      logFile.write(copy);
      logFile.flush();
      fileNs += clock.nsecsElapsed() - beforeFile;
    }
    times << double(clock.nsecsElapsed());
    fileTimes << double(fileNs);
    if (keptSize == 0 || levels == 0) {
      fail(QStringLiteral("the least work kept nothing"));
    }
  }
  return LeastWork{median(times) / lines, median(fileTimes) / lines};
}

SideSummary summarize(const QList<RunTimes> &runs) {
  QList<double> wall, stream, cpu, reads;
  for (const RunTimes &run : runs) {
    wall << double(run.wallNs);
    stream << double(run.streamNs);
    cpu << double(run.cpuNs);
    reads << double(run.reads);
  }
  return SideSummary{median(wall), median(stream), median(cpu), median(reads)};
}

// The two readers take turns so a drift of the machine hits both alike.
Summary measure(int lines, int repetitions, const QString &outputFolder,
                const ExternalTools &tools) {
  qputenv("BREVANTO_STANDIN_FLOOD", QByteArray::number(lines));
  const ModelChoices choices = floodChoices(outputFolder);
  const QStringList arguments = floodRun(choices, tools)->arguments();
  const QString program = tools.converterPath();
  timeApplicationRun(choices, tools); // warm-up: page cache
  timeFloorRun(program, arguments);
  QList<RunTimes> app, floor;
  QList<double> wallRatios, streamRatios;
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    app << timeApplicationRun(choices, tools);
    floor << timeFloorRun(program, arguments);
    wallRatios << double(app.last().wallNs) / double(floor.last().wallNs);
    streamRatios << double(app.last().streamNs) / double(floor.last().streamNs);
  }
  return Summary{lines,
                 floor.last().bytes,
                 leastWorkPerLine(program, arguments, lines, repetitions),
                 summarize(app),
                 summarize(floor),
                 median(wallRatios),
                 median(streamRatios)};
}

double perLine(double ns, int lines) {
  return ns / lines;
}

void printReport(FILE *out, const QList<Summary> &summaries, int repetitions) {
  std::fprintf(out,
               "C producer's flood of a model conversion (four modules, quantization): %d "
               "repetitions per size after one warm-up, medians; machine: %d cores\n\n",
               repetitions, QThread::idealThreadCount());
  std::fprintf(out, "Whole run, launch to finished():\n");
  std::fprintf(out, "%9s %10s %13s %13s %10s %12s %14s\n", "lines", "bytes", "app lines/s",
               "floor lines/s", "app/floor", "app ns/line", "floor ns/line");
  for (const Summary &s : summaries) {
    std::fprintf(out, "%9d %10lld %13.0f %13.0f %10.2f %12.0f %14.0f\n", s.lines,
                 static_cast<long long>(s.bytes), s.lines / (s.app.wallNs / 1e9),
                 s.lines / (s.floor.wallNs / 1e9), s.wallRatio, perLine(s.app.wallNs, s.lines),
                 perLine(s.floor.wallNs, s.lines));
  }
  std::fprintf(out, "\nFrom the first byte on (the child's start-up left out), and the reader's "
                    "own CPU time:\n");
  std::fprintf(out, "%9s %12s %14s %10s %16s %18s %10s %12s\n", "lines", "app ns/line",
               "floor ns/line", "app/floor", "app CPU ns/line", "floor CPU ns/line",
               "app log updates", "floor reads");
  for (const Summary &s : summaries) {
    std::fprintf(out, "%9d %12.0f %14.0f %10.2f %16.0f %18.0f %10.0f %12.0f\n", s.lines,
                 perLine(s.app.streamNs, s.lines), perLine(s.floor.streamNs, s.lines),
                 s.streamRatio, perLine(s.app.cpuNs, s.lines), perLine(s.floor.cpuNs, s.lines),
                 s.app.reads, s.floor.reads);
  }

  std::fprintf(out, "\nThe least work per line (the output captured, then decoded, cut into lines, "
                    "kept and copied twice, no interpretation or view):\n");
  std::fprintf(out, "%9s %16s %26s %26s\n", "lines", "least ns/line", "of which the file copy",
               "app from first byte / it");
  for (const Summary &s : summaries) {
    std::fprintf(out, "%9d %16.0f %26.0f %26.2f\n", s.lines, s.leastWork.nsPerLine,
                 s.leastWork.fileNsPerLine,
                 perLine(s.app.streamNs, s.lines) / s.leastWork.nsPerLine);
  }

  const Summary &small = summaries.constFirst();
  const Summary &large = summaries.constLast();
  const auto growth = [&](double SideSummary::*field) {
    return perLine(large.app.*field, large.lines) / perLine(small.app.*field, small.lines);
  };
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  const double worstRatio = std::max(small.wallRatio, large.wallRatio);
  std::fprintf(out, "\napp/floor, whole run, worst size: %.2f (target at most %.1f): %s\n",
               worstRatio, ratioTarget, verdict(worstRatio <= ratioTarget));
  if (summaries.size() < 2) {
    std::fflush(out);
    return;
  }
  std::fprintf(out, "app cost per line, %d vs %d lines:\n", large.lines, small.lines);
  std::fprintf(out, "  whole run:       %.2f (target at most %.1f): %s\n",
               growth(&SideSummary::wallNs), growthTarget,
               verdict(growth(&SideSummary::wallNs) <= growthTarget));
  std::fprintf(out, "  from first byte: %.2f (target at most %.1f): %s\n",
               growth(&SideSummary::streamNs), growthTarget,
               verdict(growth(&SideSummary::streamNs) <= growthTarget));
  std::fprintf(out, "  reader CPU:      %.2f (target at most %.1f): %s\n",
               growth(&SideSummary::cpuNs), growthTarget,
               verdict(growth(&SideSummary::cpuNs) <= growthTarget));
  std::fflush(out);
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const BenchOptions options = parseOptions(QCoreApplication::arguments());
  // A bundle whose converter is the producer.
  QTemporaryDir bundle;
  const QString converter = QDir(bundle.path()).filePath(QStringLiteral("BrevantoTools"));
  if (!QFileInfo(options.producer).isExecutable() || !QFile::link(options.producer, converter)) {
    fail(QStringLiteral("no flood producer at ") + options.producer);
  }
  const ExternalTools tools = ExternalTools::inBundle(bundle.path());

  FILE *report = reportStreamWithOutputSilenced();
  if (!report) {
    fail(QStringLiteral("cannot redirect standard output"));
  }

  QTemporaryDir output;
  QList<Summary> summaries;
  for (int lines : options.lineCounts) {
    summaries << measure(lines, options.repetitions, output.path(), tools);
  }
  printReport(report, summaries, options.repetitions);
  std::fclose(report);
  return 0;
}
