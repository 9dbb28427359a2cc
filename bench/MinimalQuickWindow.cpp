// The floor for the start-up benchmark: the smallest Qt Quick Controls window
// this Qt can show (same style as the application), quitting after its first frame.
#include "FirstFrameReport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  const bool plainWindow = app.arguments().contains(QStringLiteral("--plain"));
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  QQmlApplicationEngine engine;
  const QByteArray controlsWindow = R"(
    import QtQuick
    import QtQuick.Controls
    ApplicationWindow { width: 1060; height: 720; visible: true; title: "Floor"
        Label { anchors.centerIn: parent; text: "Hello" } })";
  const QByteArray quickWindow = R"(
    import QtQuick
    Window { width: 1060; height: 720; visible: true; title: "Floor"
        Text { anchors.centerIn: parent; text: "Hello" } })";
  engine.loadData(plainWindow ? quickWindow : controlsWindow);
  auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
  if (!window) {
    return 1;
  }
  quitAfterFirstFrame(window);
  return QGuiApplication::exec();
}
