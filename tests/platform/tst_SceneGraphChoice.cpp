#include "platform/SceneGraphChoice.h"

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
    QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << false;
    QTest::newRow("no OpenGL") << "" << false;
  }

  void recognisesSoftwareRasterizers() {
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(SceneGraphChoice::isSoftwareRasterizer(renderer), software);
  }
};

QTEST_MAIN(SceneGraphChoiceTest)
#include "tst_SceneGraphChoice.moc"
