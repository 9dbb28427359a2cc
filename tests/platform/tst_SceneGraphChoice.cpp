/*
 * Checks two decisions: whether an OpenGL renderer string names a software rasterizer, and whether
 * a device folder holds a graphics device. Each test runs once per row of its _data function. The
 * strings are fixed and the folder is a temporary one, so the results don't depend on the
 * machine's own graphics.
 */
#include "platform/SceneGraphChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SceneGraphChoiceTest : public QObject {
  Q_OBJECT

private slots:
  void recognisesSoftwareRasterizers_data() {
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("old swrast") << "Mesa DRI Software Rasterizer" << true;
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    // LLVM in the string is no sign by itself: this hardware renderer names it just as llvmpipe
    // does.
    QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << false;
    QTest::newRow("no OpenGL") << "" << false;
  }

  void recognisesSoftwareRasterizers() {
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(SceneGraphChoice::isSoftwareRasterizer(renderer), software);
  }

  // Device nodes are stood in for by plain files in a folder laid out like /dev.
  void findsGraphicsDevices_data() {
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<bool>("found");
    QTest::newRow("none") << QStringList() << false;
    // Neither an entry in dri nor a name beginning with nvidia is enough by itself.
    QTest::newRow("only unrelated nodes")
        << QStringList{"null", "dri/by-path", "nvidia-uvm"} << false;
    QTest::newRow("DRM render node") << QStringList{"dri/renderD128"} << true;
    QTest::newRow("DRM card only") << QStringList{"dri/card0"} << true;
    QTest::newRow("NVIDIA without DRM") << QStringList{"nvidiactl", "nvidia0"} << true;
    QTest::newRow("WSL") << QStringList{"dxg"} << true;
  }

  void findsGraphicsDevices() {
    QFETCH(QStringList, nodes);
    QFETCH(bool, found);
    const QTemporaryDir devices;
    // Opening a file creates no folders, so dri must exist before the nodes; in the "none" row it
    // stays empty.
    QVERIFY(QDir(devices.path()).mkdir(QStringLiteral("dri")));
    for (const QString &node : nodes) {
      QFile file(devices.filePath(node));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(SceneGraphChoice::hasGraphicsDevice(devices.path()), found);
  }
};

QTEST_MAIN(SceneGraphChoiceTest)
#include "tst_SceneGraphChoice.moc"
