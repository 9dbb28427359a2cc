// Follows a converter flood in the real log view: the C flood producer, standing
// in as the bundle's converter, prints N lines shaped like a conversion through a
// real ConverterProcess into the shared Logger while LogView shows them in a
// window drawn the way the application draws it. Measures the time from the
// launch to the first frame that shows the whole log, and the longest gap
// between two frames meanwhile. The floor is the same producer drained by a bare
// QProcess that discards every byte.
#include "ReportStream.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"
#include "engine/ExternalTools.h"
#include "log/Logger.h"
#include "platform/SceneGraphChoice.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

const QList<int> lineCounts{100'000, 1'000'000};
// Beyond these the run is reported as missing its target.
constexpr double ratioTarget = 3.0;
constexpr double frameGapTargetMs = 33.0;

[[noreturn]] void fail(const QString &message) {
  std::fprintf(stderr, "bench_log_view: %s\n", qPrintable(message));
  std::exit(1);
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

struct ViewRun {
  double seconds = 0;
  double longestGapMs = 0;
  int frames = 0;
  // Insertions of rows into the view's model: one per model update of a flood.
  int modelUpdates = 0;
};

// From the launch until a frame has been drawn after the run finished and the
// rows caught up with the logger.
ViewRun timeViewRun(QQuickView &view, const ModelChoices &choices, const ExternalTools &tools) {
  Logger::shared().clear();
  const auto *rows = view.rootObject()->property("rows").value<QAbstractItemModel *>();
  const Logger &logger = Logger::shared();
  const auto caughtUp = [&] {
    return rows->rowCount() == logger.pieceCount() + (logger.droppedPieceCount() > 0 ? 1 : 0);
  };
  const std::unique_ptr<ConverterProcess> run =
      ConverterProcess::forCommand(modelCommand(choices, true), tools, Logger::shared());
  QEventLoop loop;
  QElapsedTimer clock;
  qint64 lastFrame = -1;
  ViewRun result;
  bool finished = false;
  bool shownAll = false;
  const QMetaObject::Connection frames =
      QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0) {
          result.longestGapMs = std::max(result.longestGapMs, double(now - lastFrame) / 1e6);
        }
        lastFrame = now;
        ++result.frames;
        // The frame after the one during which the rows caught up shows them.
        if (shownAll) {
          result.seconds = double(now) / 1e9;
          loop.quit();
        } else if (finished && caughtUp()) {
          shownAll = true;
          view.update();
        }
      });
  const QMetaObject::Connection updates = QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                                                           &loop, [&] { ++result.modelUpdates; });
  QObject::connect(run.get(), &ConverterProcess::finished, &loop, [&] {
    finished = true;
    view.update();
  });
  clock.start();
  run->start();
  loop.exec();
  QObject::disconnect(frames);
  QObject::disconnect(updates);
  if (run->currentStep() != ConverterProcess::Step::done) {
    fail(QStringLiteral("the run did not reach its end marker"));
  }
  return result;
}

double timeFloorRun(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                   [&] { process.readAllStandardOutput(); });
  QElapsedTimer clock;
  clock.start();
  process.start();
  loop.exec();
  process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    fail(QStringLiteral("the floor's producer failed"));
  }
  return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  SceneGraphChoice::useSoftwareRendererWithoutGpu();
  QQuickStyle::setStyle(QStringLiteral("Fusion"));

  const QString producer =
      QCoreApplication::applicationDirPath() + QStringLiteral("/bench_flood_producer");
  QTemporaryDir bundle;
  const QString converter = QDir(bundle.path()).filePath(QStringLiteral("BrevantoTools"));
  if (!QFileInfo(producer).isExecutable() || !QFile::link(producer, converter)) {
    fail(QStringLiteral("no flood producer at ") + producer);
  }
  const ExternalTools tools = ExternalTools::inBundle(bundle.path());

  FILE *report = reportStreamWithOutputSilenced();
  if (!report) {
    fail(QStringLiteral("cannot redirect standard output"));
  }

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
  view.show();

  QTemporaryDir output;
  const ModelChoices choices = floodChoices(output.path());
  std::fprintf(report,
               "C producer's flood of a model conversion through ConverterProcess into the "
               "Log panel (%dx%d, %s renderer); floor: the producer drained by a bare reader; "
               "machine: %d cores\n",
               view.width(), view.height(),
               qPrintable(view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                              ? QStringLiteral("software")
                              : QStringLiteral("OpenGL")),
               QThread::idealThreadCount());
  std::fprintf(report, "%9s %8s %8s %10s %8s %14s %22s\n", "lines", "view s", "floor s",
               "view/floor", "frames", "model updates", "longest frame gap ms");
  double worstRatio = 0;
  double worstGap = 0;
  for (int lines : lineCounts) {
    qputenv("BREVANTO_STANDIN_FLOOD", QByteArray::number(lines));
    const QStringList arguments = modelCommand(choices, true).arguments;
    const double floor = timeFloorRun(tools.converterPath(), arguments);
    const ViewRun run = timeViewRun(view, choices, tools);
    worstRatio = std::max(worstRatio, run.seconds / floor);
    worstGap = std::max(worstGap, run.longestGapMs);
    std::fprintf(report, "%9d %8.2f %8.2f %10.2f %8d %14d %22.1f\n", lines, run.seconds, floor,
                 run.seconds / floor, run.frames, run.modelUpdates, run.longestGapMs);
    std::fflush(report);
  }
  std::fprintf(report, "view/floor, worst size: %.2f (target at most %.1f): %s\n", worstRatio,
               ratioTarget, worstRatio <= ratioTarget ? "met" : "MISSED");
  std::fprintf(report, "longest frame gap: %.1f ms (target at most %.0f ms): %s\n", worstGap,
               frameGapTargetMs, worstGap <= frameGapTargetMs ? "met" : "MISSED");
  std::fclose(report);
  return 0;
}
