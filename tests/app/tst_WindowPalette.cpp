#include "../controls/DarkDesktopPalette.h"
#include "WindowPalette.h"
#include "controls/Theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {

// A window as the application's: the style's palette underneath, and a control
// whose colours bind to the palette it inherits.
constexpr char windowSource[] = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    property alias control: control
    Control {
        id: control
        property color shownWindow: palette.window
        property color shownHighlight: palette.highlight
        property color shownDisabledText: palette.disabled.text
    }
}
)";

// With a disabled text colour of its own, to show the disabled group is taken.
QPalette darkPalette() {
  QPalette palette = darkDesktopPalette();
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x808080));
  return palette;
}

} // namespace

class WindowPaletteTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }
  void cleanup() { QGuiApplication::setPalette(QPalette()); }
  void controlsShowTheDesktopsPaletteAndFollowIt();
};

void WindowPaletteTest::controlsShowTheDesktopsPaletteAndFollowIt() {
  QGuiApplication::setPalette(darkPalette());
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(windowSource, QUrl());
  // Set between creating and completing, as the application does, so the
  // bindings see only the desktop's palette.
  std::unique_ptr<QQuickWindow> window(
      qobject_cast<QQuickWindow *>(component.beginCreate(engine.rootContext())));
  QVERIFY2(window, qPrintable(component.errorString()));
  new WindowPalette(window.get());
  component.completeCreate();
  const QObject *control = window->property("control").value<QObject *>();

  QCOMPARE(control->property("shownWindow").value<QColor>(), QColor(0x222020));
  QCOMPARE(control->property("shownHighlight").value<QColor>(),
           Theme::colorsFor(darkPalette()).selection);
  QCOMPARE(control->property("shownDisabledText").value<QColor>(), QColor(0x808080));

  // The desktop turning light again reaches the bound colours.
  QPalette light;
  light.setColor(QPalette::Window, QColor(0xf0f0f0));
  light.setColor(QPalette::Disabled, QPalette::Text, QColor(0xbebebe));
  QGuiApplication::setPalette(light);
  QCOMPARE(control->property("shownWindow").value<QColor>(), QColor(0xf0f0f0));
  QCOMPARE(control->property("shownDisabledText").value<QColor>(), QColor(0xbebebe));
  QCOMPARE(control->property("shownHighlight").value<QColor>(),
           Theme::colorsFor(QGuiApplication::palette()).selection);
}

QTEST_MAIN(WindowPaletteTest)
#include "tst_WindowPalette.moc"
