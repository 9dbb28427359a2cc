// Renders the application's SVG icon at the sizes the window hands the desktop
// into WindowIconData.cpp (see WindowIconRasters.h): drawn from the SVG at
// start-up, the window icon loaded the SVG icon engine and drew each size on
// the raster engine's threads before the first frame, and read from PNG files
// it had Qt's image reader load every image format plugin (the SVG library
// with them) to ask each whether it reads PNG. Run at build time:
// ApplicationIconRenderer <icon.svg> <WindowIconData.cpp> <size>...
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

void writePixels(QTextStream &out, int size, const QImage &image) {
  out << "const quint32 icon" << size << "[] = {";
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x, ++count) {
      out << (count % 8 == 0 ? "\n    " : " ") << "0x"
          << QStringLiteral("%1").arg(row[x], 8, 16, QLatin1Char('0')) << "u,";
    }
  }
  out << "\n};\n";
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr,
                 "usage: ApplicationIconRenderer <icon.svg> <WindowIconData.cpp> <size>...\n");
    return 2;
  }
  QSvgRenderer renderer(arguments.at(1));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
    return 1;
  }
  QString source;
  QTextStream out(&source);
  out << "// Written by ApplicationIconRenderer.\n#include \"WindowIconRasters.h\"\n\nnamespace "
         "{\n\n";
  QList<int> sizes;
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
    writePixels(out, size, image);
    sizes << size;
  }
  out << "const WindowIconRaster iconList[] = {\n";
  for (const int size : sizes) {
    out << "    {" << size << ", icon" << size << "},\n";
  }
  out << "};\n\n} // namespace\n\n"
         "const std::span<const WindowIconRaster> windowIconRasters{iconList};\n";
  out.flush();
  QFile file(arguments.at(2));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
    return 1;
  }
  return 0;
}
