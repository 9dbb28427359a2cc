// Renders the application's SVG icon into PNG images of the sizes the window
// hands the desktop, for the application's resources: drawn from the SVG at
// start-up, the window icon loaded the SVG icon engine and drew each size on
// the raster engine's threads before the first frame. Run at build time:
// ApplicationIconRenderer <icon.svg> <folder> <size>...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr, "usage: ApplicationIconRenderer <icon.svg> <folder> <size>...\n");
    return 2;
  }
  QSvgRenderer renderer(arguments.at(1));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
    return 1;
  }
  const QDir folder(arguments.at(2));
  for (const QString &sizeText : arguments.mid(3)) {
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", qPrintable(sizeText));
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    const QString file = folder.filePath(sizeText + QStringLiteral(".png"));
    if (!image.save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
