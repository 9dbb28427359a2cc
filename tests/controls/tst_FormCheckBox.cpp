#include "SymbolImageProvider.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {

// The style's check box and the application's, with the same text, one above the other.
const char *const scene = R"(
import QtQuick
import QtQuick.Controls
import Brevanto

Window {
    property bool mirrored: false
    width: 300
    height: 80
    visible: true
    Column {
        x: 10
        y: 10
        CheckBox { objectName: "style"; text: "Text encoder"; LayoutMirroring.enabled: parent.parent.mirrored }
        FormCheckBox { objectName: "own"; text: "Text encoder"; LayoutMirroring.enabled: parent.parent.mirrored }
    }
}
)";

} // namespace

// The application's check box must be the style's in everything but where its
// check mark comes from: the same pixels in every state and the same keyboard
// handling.
class FormCheckBoxTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void drawsAsTheStylesBox_data();
  void drawsAsTheStylesBox();
  void takesFocusAndSpaceToggles();
  void checkMarksAreTheStylesFiles();

private:
  QImage drawn(QQuickItem *box, bool checked, bool enabled, bool focused, bool pressed);

  QQmlEngine *m_engine = nullptr;
  std::unique_ptr<QQuickWindow> m_window;
};

void FormCheckBoxTest::initTestCase() {
  QQuickStyle::setStyle(QStringLiteral("Fusion"));
  m_engine = new QQmlEngine(this);
  m_engine->addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(m_engine);
  component.setData(scene, QUrl());
  m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
  QVERIFY2(m_window, qPrintable(component.errorString()));
  QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void FormCheckBoxTest::cleanupTestCase() {
  m_window.reset();
}

QImage FormCheckBoxTest::drawn(QQuickItem *box, bool checked, bool enabled, bool focused,
                               bool pressed) {
  box->setProperty("checked", checked);
  box->setEnabled(enabled);
  if (focused) {
    box->forceActiveFocus(Qt::TabFocusReason);
  } else {
    m_window->contentItem()->forceActiveFocus();
  }
  const QPoint centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
  if (pressed) {
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
  }
  const QImage image =
      m_window->grabWindow().copy(box->mapRectToScene(box->boundingRect()).toAlignedRect());
  if (pressed) {
    // Released outside the box, the press neither clicks nor toggles.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(1, 1));
  }
  return image;
}

void FormCheckBoxTest::drawsAsTheStylesBox_data() {
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("focused");
  QTest::addColumn<bool>("pressed");
  QTest::addColumn<bool>("mirrored");
  QTest::newRow("unchecked") << false << true << false << false << false;
  QTest::newRow("checked") << true << true << false << false << false;
  QTest::newRow("checked, disabled") << true << false << false << false << false;
  QTest::newRow("unchecked, disabled") << false << false << false << false << false;
  QTest::newRow("checked, keyboard focus") << true << true << true << false << false;
  QTest::newRow("unchecked, pressed") << false << true << false << true << false;
  QTest::newRow("checked, right to left") << true << true << false << false << true;
}

void FormCheckBoxTest::drawsAsTheStylesBox() {
  QFETCH(bool, checked);
  QFETCH(bool, enabled);
  QFETCH(bool, focused);
  QFETCH(bool, pressed);
  QFETCH(bool, mirrored);
  m_window->setProperty("mirrored", mirrored);
  auto *style = m_window->findChild<QQuickItem *>(QStringLiteral("style"));
  auto *own = m_window->findChild<QQuickItem *>(QStringLiteral("own"));
  QVERIFY(style && own);
  QCOMPARE(own->size(), style->size());
  const QImage expected = drawn(style, checked, enabled, focused, pressed);
  const QImage actual = drawn(own, checked, enabled, focused, pressed);
  if (actual != expected) {
    expected.save(QStringLiteral("tst_FormCheckBox_style.png"));
    actual.save(QStringLiteral("tst_FormCheckBox_own.png"));
  }
  QCOMPARE(actual, expected);
}

// Its accessible role, name and checked state are the check box template's, as
// the style's are (set only while an assistive technology listens).
void FormCheckBoxTest::takesFocusAndSpaceToggles() {
  auto *style = m_window->findChild<QQuickItem *>(QStringLiteral("style"));
  auto *own = m_window->findChild<QQuickItem *>(QStringLiteral("own"));
  QVERIFY(style && own);
  own->setEnabled(true);
  own->setProperty("checked", false);
  QSignalSpy toggled(own, SIGNAL(toggled()));

  QCOMPARE(own->property("focusPolicy"), style->property("focusPolicy"));
  QCOMPARE(own->property("focusPolicy").toInt(), int(Qt::StrongFocus));
  own->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(m_window.get(), Qt::Key_Space);
  QCOMPARE(own->property("checked").toBool(), true);
  QTest::keyClick(m_window.get(), Qt::Key_Space);
  QCOMPARE(own->property("checked").toBool(), false);
  QCOMPARE(toggled.count(), 2);
}

// At every scale the style's files hold, as Qt's image loading picks them for
// a 14-pixel mark at device pixel ratios 1 to 4.
void FormCheckBoxTest::checkMarksAreTheStylesFiles() {
  const QString file =
      QStringLiteral(":/qt-project.org/imports/QtQuick/Controls/Fusion/images/checkmark%1.png");
  for (int scale = 1; scale <= 4; ++scale) {
    QImage styles(file.arg(scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)));
    QVERIFY(!styles.isNull());
    // The file's name gives it a ratio; Qt Quick's loading takes the ratio apart.
    styles.setDevicePixelRatio(1);
    QCOMPARE(SymbolImageProvider::checkMark(14 * scale),
             styles.convertToFormat(QImage::Format_ARGB32));
  }
}

QTEST_MAIN(FormCheckBoxTest)
#include "tst_FormCheckBox.moc"
