// Follows a long conversion log in the real log view: LogView offscreen with the
// software renderer, fed through the shared Logger a few lines per event-loop
// turn, the next turn starting once a frame has been drawn. Prints the cost per line
// early and late in the log and the longest gap between two frames.
#include "log/Logger.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

constexpr int totalLines = 100'000;
constexpr int linesPerTurn = 10;
constexpr int sampleLines = 1'000;

double milliseconds(qint64 nanoseconds) {
  return double(nanoseconds) / 1e6;
}

} // namespace

class LogViewBench : public QObject {
public:
  LogViewBench(QQuickView &view, Logger &logger) : m_view(view), m_logger(logger) {
    m_turnCosts.reserve(totalLines / linesPerTurn);
    m_appendCosts.reserve(totalLines / linesPerTurn);
    connect(&m_view, &QQuickWindow::frameSwapped, this, &LogViewBench::frameDrawn);
  }

  void start() {
    m_clock.start();
    scheduleTurn();
  }

private:
  // Like the converter's output: each record followed by three progress updates.
  void logLine(int line) {
    const int record = line / 4;
    const int update = line % 4;
    if (update == 0) {
      m_logger.log(QStringLiteral("INFO:__main__:Converting block %1 of the unet").arg(record));
      return;
    }
    const int done = update * 26;
    m_logger.append(
        QStringLiteral("Running MIL default pipeline: %1%|%2| %3/79 [00:01<00:02, 30.1 passes/s]")
            .arg(done * 100 / 79, 3)
            .arg(QString(update * 3, QChar(0x2588)), -10)
            .arg(done),
        LogLevel::progress);
  }

  void scheduleTurn() { QTimer::singleShot(0, this, &LogViewBench::turn); }

  // A turn's cost runs until the next turn starts, so it holds every frame and
  // deferred reaction the turn's lines caused.
  void turn() {
    const qint64 now = m_clock.nsecsElapsed();
    if (m_nextLine > 0) {
      m_turnCosts.append(now - m_turnStart);
    }
    m_turnStart = now;
    for (int i = 0; i < linesPerTurn && m_nextLine < totalLines; ++i) {
      logLine(m_nextLine++);
    }
    m_appendCosts.append(m_clock.nsecsElapsed() - m_turnStart);
    m_waitingForFrame = true;
    m_view.update();
  }

  void frameDrawn() {
    const qint64 now = m_clock.nsecsElapsed();
    if (m_lastFrame >= 0) {
      m_longestFrameGap = std::max(m_longestFrameGap, now - m_lastFrame);
    }
    m_lastFrame = now;
    ++m_frames;
    if (!m_waitingForFrame) {
      return;
    }
    m_waitingForFrame = false;
    if (m_nextLine < totalLines) {
      scheduleTurn();
    } else {
      m_turnCosts.append(now - m_turnStart);
      report();
      QCoreApplication::quit();
    }
  }

  // Mean time per line over `lines` lines starting at line `first`.
  static double perLine(const QList<qint64> &turnCosts, int first, int lines) {
    qint64 sum = 0;
    for (int turn = first / linesPerTurn; turn < (first + lines) / linesPerTurn; ++turn) {
      sum += turnCosts.at(turn);
    }
    return milliseconds(sum) / lines;
  }

  static void printSample(const QList<qint64> &turnCosts, int first) {
    const QString lines = QStringLiteral("lines %1-%2:").arg(first + 1).arg(first + sampleLines);
    std::printf("  %-22s %.4f ms\n", qPrintable(lines), perLine(turnCosts, first, sampleLines));
  }

  void report() const {
    const int last = totalLines - sampleLines;
    const double ratio =
        perLine(m_turnCosts, last, sampleLines) / perLine(m_turnCosts, 0, sampleLines);
    std::printf("Lines logged: %d (a record and three progress updates each time), "
                "%d per event-loop turn, view %dx%d\n",
                totalLines, linesPerTurn, m_view.width(), m_view.height());
    std::printf("Rows in the log at the end: %lld\n",
                static_cast<long long>(m_logger.pieceCount()));
    std::printf("Per line, from appending to the frame drawn after it:\n");
    printSample(m_turnCosts, 0);
    printSample(m_turnCosts, sampleLines);
    printSample(m_turnCosts, last);
    std::printf("  %-22s %.2f (target at most 1.5)\n", "ratio last/first:", ratio);
    std::printf("Per line, appending alone (logger, model, view bookkeeping):\n");
    printSample(m_appendCosts, 0);
    printSample(m_appendCosts, last);
    std::printf("Frames drawn: %d; longest gap between two frames: %.2f ms "
                "(target at most 50 ms)\n",
                m_frames, milliseconds(m_longestFrameGap));
    std::printf("Total: %.2f s\n", milliseconds(m_clock.nsecsElapsed()) / 1000.0);
    std::fflush(stdout);
  }

  QQuickView &m_view;
  Logger &m_logger;
  QElapsedTimer m_clock;
  QList<qint64> m_turnCosts;
  QList<qint64> m_appendCosts;
  int m_nextLine = 0;
  qint64 m_turnStart = 0;
  bool m_waitingForFrame = false;
  qint64 m_lastFrame = -1;
  qint64 m_longestFrameGap = 0;
  int m_frames = 0;
};

int main(int argc, char *argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Frames follow each turn at once instead of after the platform's default
  // idle delay, so the time per line is the work the line causes.
  if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  }
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Fusion"));

  Logger &logger = Logger::shared();
  logger.setEchoToStandardOutput(false);

  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 600);
  view.setSource(QUrl(QStringLiteral("qrc:/Brevanto/LogView.qml")));
  if (view.status() != QQuickView::Ready) {
    for (const QQmlError &error : view.errors()) {
      std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    }
    return 1;
  }

  LogViewBench bench(view, logger);
  QObject::connect(
      &view, &QQuickWindow::frameSwapped, &bench, [&bench] { bench.start(); },
      Qt::SingleShotConnection);
  view.show();
  return QGuiApplication::exec();
}
