#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("Brevanto"));
  QGuiApplication::setApplicationName(QStringLiteral("BrevantoModelConverter"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto Model Converter"));
  QGuiApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));
#ifndef Q_OS_MACOS
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
#endif

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/Brevanto/Main.qml")));
  return QGuiApplication::exec();
}
