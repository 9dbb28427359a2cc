// The Log panel's first screen of a flood: a fresh LogView (900 x 600, drawn the
// way the application draws it) shows a few lines, then a flood's lines reach
// the logger and the view follows them to their end, where every row on screen
// is new to it. Measures, frame by frame until a frame shows the last line, the
// window thread's processor time between two frames (the model's updates, the
// rows' creation and layout, the drawing) and the gap between them, over fresh
// views. The floor is a second flood in the same view, whose screen is full of
// rows that the new lines reuse.
#include "ReportStream.h"
#include "log/Logger.h"
#include "platform/SceneGraphChoice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

// Fewer under a profiler: bench_log_first_page <views>.
constexpr int defaultViews = 40;
constexpr int linesBefore = 5;
constexpr int floodLines = 3000;

[[noreturn]] void fail(const QString &message) {
  std::fprintf(stderr, "bench_log_first_page: %s\n", qPrintable(message));
  std::exit(1);
}

void logFloodLines(int count) {
  for (int i = 0; i < count; ++i) {
    Logger::shared().log(
        i % 5 == 0 ? QStringLiteral("WARNING:coremltools:Constant folding skipped for a "
                                    "dynamic shape")
                   : QStringLiteral("INFO:coremltools:Graph pass %1 finished").arg(i % 7));
  }
}

// The window's thread's processor time: unlike the clock, it does not grow
// while other programs on a loaded machine take the processor.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Follow {
  double longestFrameCpuMs = 0;
  double longestGapMs = 0;
  int frames = 0;
};

// Frames from now until one shows the log's last line at the bottom of the view.
Follow followToTheEnd(QQuickView &view, const QQuickItem &list, int rowCount) {
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop,
                   [] { fail(QStringLiteral("the view did not reach the end within 10 s")); });
  Follow follow;
  QElapsedTimer clock;
  double lastCpu = threadCpuMs();
  const QMetaObject::Connection frames =
      QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
        const double cpu = threadCpuMs();
        follow.longestFrameCpuMs = std::max(follow.longestFrameCpuMs, cpu - lastCpu);
        follow.longestGapMs = std::max(follow.longestGapMs, double(clock.nsecsElapsed()) / 1e6);
        ++follow.frames;
        lastCpu = cpu;
        clock.start();
        if (list.property("count").toInt() == rowCount && list.property("atYEnd").toBool()) {
          loop.quit();
        } else {
          view.update();
        }
      });
  clock.start();
  limit.start(10'000);
  view.update();
  loop.exec();
  QObject::disconnect(frames);
  return follow;
}

void settle(QQuickView &view) {
  QEventLoop idle;
  QTimer::singleShot(300, &idle, &QEventLoop::quit);
  view.update();
  idle.exec();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void printRow(FILE *report, const char *name, const std::vector<Follow> &runs) {
  std::vector<double> cpu;
  std::vector<double> gaps;
  std::vector<double> frames;
  for (const Follow &run : runs) {
    cpu.push_back(run.longestFrameCpuMs);
    gaps.push_back(run.longestGapMs);
    frames.push_back(run.frames);
  }
  std::fprintf(report, "%18s %14.2f (%6.2f) %14.2f (%6.2f) %10.0f\n", name, median(cpu),
               *std::max_element(cpu.begin(), cpu.end()), median(gaps),
               *std::max_element(gaps.begin(), gaps.end()), median(frames));
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  SceneGraphChoice::useSoftwareRendererWithoutGpu();
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  const int views = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultViews;

  FILE *report = reportStreamWithOutputSilenced();
  if (!report) {
    fail(QStringLiteral("cannot redirect standard output"));
  }

  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 600);
  view.show();

  std::vector<Follow> firstScreens;
  std::vector<Follow> laterScreens;
  for (int i = 0; i < views; ++i) {
    Logger::shared().clear();
    logFloodLines(linesBefore);
    view.setSource(QUrl(QStringLiteral("qrc:/Brevanto/LogView.qml")));
    if (view.status() != QQuickView::Ready) {
      for (const QQmlError &error : view.errors()) {
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
      }
      return 1;
    }
    const auto *list = view.rootObject()->property("list").value<QQuickItem *>();
    settle(view);
    logFloodLines(floodLines);
    firstScreens.push_back(followToTheEnd(view, *list, linesBefore + floodLines));
    settle(view);
    logFloodLines(floodLines);
    laterScreens.push_back(followToTheEnd(view, *list, linesBefore + 2 * floodLines));
  }

  std::fprintf(report,
               "A flood of %d lines reaching a fresh Log panel that shows %d (%dx%d, %s "
               "renderer), %d views; floor: a second flood in the same view; machine: %d cores\n",
               floodLines, linesBefore, view.width(), view.height(),
               view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                   ? "software"
                   : "OpenGL",
               views, QThread::idealThreadCount());
  std::fprintf(report, "%18s %23s %23s %10s\n", "", "longest frame's CPU ms",
               "longest frame gap ms", "frames");
  std::fprintf(report, "%18s %23s %23s %10s\n", "", "median (max)", "median (max)", "median");
  printRow(report, "first screen", firstScreens);
  printRow(report, "floor: rows reused", laterScreens);
  std::fclose(report);
  return 0;
}
