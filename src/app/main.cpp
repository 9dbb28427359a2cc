#include "EventLoopExitGuard.h"
#include "FirstFrameReport.h"
#include "FrameStampReport.h"
#include "Panels.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "WindowIconRasters.h"
#include "WindowPalette.h"
#include "engine/ExternalTools.h"
#include "engine/SystemCapabilities.h"
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"
#include "platform/SceneGraphChoice.h"
#include "workflows/SettingsStore.h"
#include "workflows/WorkflowServices.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

// The window's images are a few small icons, yet Qt sizes its texture atlas after
// the window (2048x1024 at the default size); allocating and clearing that texture
// costs the first frame tens of milliseconds. A value the user set still wins.
void useSmallTextureAtlas() {
  for (const char *name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
    if (!qEnvironmentVariableIsSet(name)) {
      qputenv(name, "512");
    }
  }
}

// The application icon at each size drawn at build time: the SVG icon engine
// would load and draw the SVG at each size before the first frame, and reading
// images of it would load every image format plugin.
QIcon windowIcon() {
  QIcon icon;
  for (const WindowIconRaster &raster : windowIconRasters) {
    icon.addPixmap(QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar *>(raster.pixels), raster.size, raster.size,
               raster.size * int(sizeof(quint32)), QImage::Format_ARGB32_Premultiplied)));
  }
  return icon;
}

// A termination signal ends the application as quitting does, every run's
// process group included, but without asking anything: nobody may be there to
// answer. exit() rather than quit(), which would ask the windows to close.
void quitOnTerminationSignals(const TerminationSignals &termination) {
  QObject::connect(&termination, &TerminationSignals::received, [](int signalNumber) {
    StandardOutputWriter::shared().writeLine(QStringLiteral("Quitting on ") +
                                             TerminationSignals::name(signalNumber));
    QCoreApplication::exit(0);
  });
}

// Lays a line out in the font, which loads its face and shapes its first glyphs.
void layOutLine(const QString &text, const QFont &font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

// What the first frame draws with: the font database and the window's font in
// its regular and bold faces (the titles and headings are bold, and a face is a
// file of its own). Done while the engine's loader thread loads the window's
// types, this leaves the first frame less to do.
void prepareDrawing() {
  QFont font = QGuiApplication::font();
  layOutLine(QGuiApplication::applicationDisplayName(), font);
  font.setBold(true);
  layOutLine(QGuiApplication::applicationDisplayName(), font);
}

// The window is created by a plain engine. An application engine would pass
// every QML file and image it loads through a file selector, which looks for
// "+selector" variants of each in the resources: about a twelfth of the work
// before the first frame, for variants the application does not have.
std::unique_ptr<QQuickWindow> createWindow(QQmlEngine &engine, const QUrl &url) {
  QObject::connect(&engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&engine, &QQmlEngine::exit, qApp, &QCoreApplication::exit, Qt::QueuedConnection);
  QQmlComponent loading(&engine);
  loading.loadUrl(url, QQmlComponent::Asynchronous);
  // The main thread would only wait for the loader thread here (tens of
  // milliseconds), so what the window needs before it is created is done now:
  // its icon, which the desktop is handed as the window is created, and what
  // the first frame draws with.
  QGuiApplication::setWindowIcon(windowIcon());
  // The window's first item asks whether accessibility is on, and the first
  // asking connects the accessibility bridge to the session bus, a wait of its
  // own (7 to 70 ms here); asked now, that wait overlaps this one.
  QAccessible::isActive();
  prepareDrawing();
  // Waits for the load started above, without running the event loop: a
  // termination signal must find the application's own loop running.
  QQmlComponent component(&engine, url);
  // The first screen's types load on the engine's loader thread while this
  // thread builds the window around it, instead of after it.
  QQmlComponent firstScreen(&engine);
  firstScreen.loadUrl(QUrl(QStringLiteral("qrc:/Brevanto/") + Panels::screen(QString())),
                      QQmlComponent::Asynchronous);
  std::unique_ptr<QQuickWindow> window(
      qobject_cast<QQuickWindow *>(component.beginCreate(engine.rootContext())));
  if (window) {
    // Before any binding of the window has run, so none runs again for it.
    new WindowPalette(window.get());
    // Asynchronous loaders build their content in slices between the window's
    // frames; they start as the window's content completes.
    engine.setIncubationController(window->incubationController());
    component.completeCreate();
  }
  if (!window || component.isError()) {
    for (const QQmlError &error : component.errors()) {
      qWarning().noquote() << error.toString();
    }
    return nullptr;
  }
  return window;
}

} // namespace

int main(int argc, char *argv[]) {
  StandardOutputWriter::guardStandardStreams();
  useSmallTextureAtlas();
  QGuiApplication app(argc, argv);
  const TerminationSignals terminationSignals;
  quitOnTerminationSignals(terminationSignals);
  QGuiApplication::setOrganizationName(QStringLiteral("Brevanto"));
  QGuiApplication::setApplicationName(QStringLiteral("BrevantoModelConverter"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto Model Converter"));
  QGuiApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));
  // Names the installed desktop entry, which lets desktops match the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.brevanto.ModelConverter"));
  Translations::install(app, QLocale::system());
#ifndef Q_OS_MACOS
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
#endif

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption quitAfterFirstFrameOption(
      QStringLiteral("quit-after-first-frame"),
      QCoreApplication::translate("main", "Quit as soon as the window has drawn its first frame "
                                          "(start-up measurement)."));
  parser.addOption(quitAfterFirstFrameOption);
  const QCommandLineOption reportFrameStampsOption(
      QStringLiteral("report-frame-stamps"),
      QCoreApplication::translate("main",
                                  "Print the time of every frame on standard error (benchmarks)."));
  parser.addOption(reportFrameStampsOption);
  parser.process(app);
  SceneGraphChoice::useSoftwareRendererWithoutGpu();

  // Outlives the engine, so every workflow is gone before the store flushes its last.
  SettingsStore settings(nullptr);
  WorkflowServices services(settings, Logger::shared(), ExternalTools::ofApplication(),
                            SystemCapabilities::supportsCompression());
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  services.offerTo(engine);
  const std::unique_ptr<QQuickWindow> window =
      createWindow(engine, QUrl(QStringLiteral("qrc:/Brevanto/Main.qml")));
  if (!window) {
    return 1;
  }
  if (parser.isSet(quitAfterFirstFrameOption)) {
    quitAfterFirstFrame(window.get());
  }
  if (parser.isSet(reportFrameStampsOption)) {
    reportFrameStamps(window.get());
  }
  int status = 0;
  {
    const EventLoopExitGuard exitGuard;
    status = QGuiApplication::exec();
  }
  // The last lines should reach a reader that keeps up, but one that does not
  // must not hold the exit.
  StandardOutputWriter::shared().waitUntilWritten(std::chrono::milliseconds(500));
  return status;
}
