#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

// Start-up measurement only: report the first frame of the main window, then quit.
void quitAfterFirstFrame(QQmlApplicationEngine &engine) {
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine,
                   [](QObject *root, const QUrl &) {
                     auto *window = qobject_cast<QQuickWindow *>(root);
                     if (!window) {
                       return;
                     }
                     QObject::connect(
                         window, &QQuickWindow::frameSwapped, window,
                         [] {
                           std::puts("first-frame");
                           std::fflush(stdout);
                           QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                         },
                         Qt::SingleShotConnection);
                   });
}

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

} // namespace

int main(int argc, char *argv[]) {
  useSmallTextureAtlas();
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("Brevanto"));
  QGuiApplication::setApplicationName(QStringLiteral("BrevantoModelConverter"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto Model Converter"));
  QGuiApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));
#ifndef Q_OS_MACOS
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
#endif

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption quitAfterFirstFrameOption(
      QStringLiteral("quit-after-first-frame"),
      QStringLiteral("Quit as soon as the window has drawn its first frame (start-up "
                     "measurement)."));
  parser.addOption(quitAfterFirstFrameOption);
  parser.process(app);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  if (parser.isSet(quitAfterFirstFrameOption)) {
    quitAfterFirstFrame(engine);
  }
  engine.load(QUrl(QStringLiteral("qrc:/Brevanto/Main.qml")));
  return QGuiApplication::exec();
}
