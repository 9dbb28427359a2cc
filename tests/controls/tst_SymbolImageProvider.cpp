#include "controls/SymbolImageProvider.h"
#include "controls/SymbolRasters.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTest>

namespace {

QImage svgAtSize(const QString &name, int size) {
  QImageReader reader(QStringLiteral(":/icons/%1.svg").arg(name));
  reader.setScaledSize(QSize(size, size));
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Mean difference per channel between two images of the same size, 0 to 255.
double meanDifference(const QImage &a, const QImage &b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (4.0 * a.width() * a.height());
}

QImage scaledToHeight(const QImage &image, int height) {
  return image.scaled(qRound(image.width() * double(height) / image.height()), height,
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

class SymbolImageProviderTest : public QObject {
  Q_OBJECT

private slots:
  void drawnIconsAreTheirSvgs();
  void drawnEmojiAreTheirOwn();
  void requests_data();
  void requests();
};

// Every icon at every size drawn at build time is, pixel for pixel, what the
// image reader makes of its SVG: the window looks as when it read the SVGs.
void SymbolImageProviderTest::drawnIconsAreTheirSvgs() {
  QVERIFY(!SymbolRasters::icons.empty());
  for (const IconRasters &drawn : SymbolRasters::icons) {
    for (const char *name : SymbolRasters::iconNames) {
      const QImage icon = SymbolImageProvider::icon(QLatin1String(name), drawn.pixelSize);
      QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
      QVERIFY2(icon == svgAtSize(QLatin1String(name), drawn.pixelSize),
               qPrintable(QStringLiteral("%1 at %2 px").arg(name).arg(drawn.pixelSize)));
    }
  }
}

// Each emoji at each drawn height is its own, not a neighbour's: much closer to
// its largest drawing scaled to that height than to the other emoji's.
void SymbolImageProviderTest::drawnEmojiAreTheirOwn() {
  QCOMPARE(SymbolRasters::emojiNames.size(), 3u);
  for (const EmojiRasters &drawn : SymbolRasters::emoji) {
    for (const char *name : SymbolRasters::emojiNames) {
      const QString label = QStringLiteral("%1 at %2 px").arg(name).arg(drawn.height);
      const QImage emoji = SymbolImageProvider::emoji(QLatin1String(name), drawn.height);
      QCOMPARE(emoji.height(), drawn.height);
      const auto differenceTo = [&](const char *other) {
        const QImage reference =
            scaledToHeight(SymbolImageProvider::emoji(QLatin1String(other), 0), drawn.height);
        return reference.size() == emoji.size() ? meanDifference(emoji, reference) : 255.0;
      };
      const double own = differenceTo(name);
      QVERIFY2(own < 4, qPrintable(label));
      for (const char *other : SymbolRasters::emojiNames) {
        if (qstrcmp(name, other) != 0) {
          QVERIFY2(3 * own < differenceTo(other),
                   qPrintable(label + QStringLiteral(" is ") + other));
        }
      }
    }
  }
}

// The size asked for is in device pixels: an icon's width (or height), an
// emoji's height. Sizes not drawn at build time still come at that size.
void SymbolImageProviderTest::requests_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QSize>("requested");
  QTest::addColumn<QSize>("expected");
  const int largestEmoji = SymbolRasters::emoji.back().height;
  const int largestEmojiWidth = SymbolRasters::emoji.back().width;
  QTest::newRow("icon, drawn size") << "icon/folder" << QSize(24, 24) << QSize(24, 24);
  QTest::newRow("icon, width only, from the SVG")
      << "icon/moon-stars-fill" << QSize(108, 0) << QSize(108, 108);
  QTest::newRow("icon, no size") << "icon/folder" << QSize() << QSize(16, 16);
  QTest::newRow("emoji, drawn height")
      << "emoji/diffusers" << QSize(0, 30)
      << QSize(qRound(largestEmojiWidth * 30.0 / largestEmoji), 30);
  QTest::newRow("emoji, height not drawn") << "emoji/checkpoint" << QSize(0, 2 * largestEmoji)
                                           << QSize(2 * largestEmojiWidth, 2 * largestEmoji);
  QTest::newRow("emoji, no size") << "emoji/huggingface" << QSize()
                                  << QSize(largestEmojiWidth, largestEmoji);
  // The style's image files hold the check mark at 1 to 4 times its 14 pixels;
  // Qt's image loading took the smallest that is at least the size asked for.
  QTest::newRow("check mark, own size") << "checkmark" << QSize(14, 14) << QSize(14, 14);
  QTest::newRow("check mark, ratio 1.25") << "checkmark" << QSize(18, 18) << QSize(28, 28);
  QTest::newRow("check mark, ratio 2") << "checkmark" << QSize(28, 28) << QSize(28, 28);
  QTest::newRow("check mark, ratio 2.5") << "checkmark" << QSize(35, 35) << QSize(42, 42);
  QTest::newRow("check mark, beyond the largest") << "checkmark" << QSize(70, 70) << QSize(56, 56);
  QTest::newRow("check mark, no size") << "checkmark" << QSize() << QSize(14, 14);
  QTest::newRow("unknown icon") << "icon/nothing" << QSize(16, 16) << QSize(0, 0);
  QTest::newRow("unknown emoji") << "emoji/folder" << QSize(0, 20) << QSize(0, 0);
  QTest::newRow("unknown kind") << "symbol/folder" << QSize(16, 16) << QSize(0, 0);
  QTest::newRow("no kind") << "folder" << QSize(16, 16) << QSize(0, 0);
}

void SymbolImageProviderTest::requests() {
  QFETCH(QString, id);
  QFETCH(QSize, requested);
  QFETCH(QSize, expected);
  SymbolImageProvider provider;
  QSize size(-5, -5);
  const QImage image = provider.requestImage(id, &size, requested);
  QCOMPARE(image.size(), expected);
  QCOMPARE(size, expected);
  if (!expected.isEmpty() && id.startsWith(QLatin1String("icon/"))) {
    QCOMPARE(image, svgAtSize(id.section(QLatin1Char('/'), 1), expected.width()));
  }
}

QTEST_MAIN(SymbolImageProviderTest)
#include "tst_SymbolImageProvider.moc"
