// Renders the colour emoji the model origins start with into images for the
// application's resources, so the window draws them without the colour emoji
// font, and writes SymbolImageMetrics.h with their advance, which the text
// beside them needs. Run at build time:
// SymbolImageRenderer <folder> <raw value of each origin>...
#include "SymbolIcons.h"
#include "engine/ConversionOptions.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <cstdio>

namespace {

// Twice the em of a large desktop font (24 px): the window scales the image down
// at any usual size, and decodes a fifth of the pixels of the font's own bitmaps
// (109 px to the em).
constexpr int imageEm = 48;

QFont emojiBitmapFont() {
  QFont font;
  font.setPixelSize(imageEm);
  return font;
}

// The symbol laid out as the single line of `layout`.
QTextLine singleLine(QTextLayout &layout) {
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  return line;
}

double advancePerEm(const QString &symbol) {
  QTextLayout layout(symbol, emojiBitmapFont());
  return singleLine(layout).horizontalAdvance() / imageEm;
}

// The emoji's line centred in an image symbolImageHeightPerEm ems tall.
QImage render(const QString &symbol) {
  QTextLayout layout(symbol, emojiBitmapFont());
  const QTextLine line = singleLine(layout);
  const int height = int(std::ceil(imageEm * SymbolIcons::symbolImageHeightPerEm));
  if (line.height() > height) {
    return {};
  }
  QImage image(int(std::ceil(line.horizontalAdvance())), height,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  layout.draw(&painter, QPointF(0, (height - line.height()) / 2));
  return image;
}

// Without a colour emoji font the symbol comes out grey, or as a missing-glyph box.
bool hasColour(const QImage &image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.alpha() > 0 && colour.hsvSaturation() > 64) {
        return true;
      }
    }
  }
  return false;
}

} // namespace

int main(int argc, char *argv[]) {
  const QGuiApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  QStringList origins;
  for (const ModelOrigin origin : allModelOrigins()) {
    origins << rawValue(origin);
  }
  if (arguments.value(0).isEmpty() || arguments.mid(1) != origins) {
    std::fprintf(stderr, "usage: SymbolImageRenderer <folder> %s\n",
                 qPrintable(origins.join(QLatin1Char(' '))));
    return 2;
  }
  const QDir folder(arguments.first());
  // A colour emoji font gives every emoji the same advance.
  const double advance = advancePerEm(leadingSymbol(allModelOrigins().first()));
  for (const ModelOrigin origin : allModelOrigins()) {
    if (advancePerEm(leadingSymbol(origin)) != advance) {
      std::fprintf(stderr, "SymbolImageRenderer: the emoji differ in advance\n");
      return 1;
    }
    const QImage image = render(leadingSymbol(origin));
    const QString file = folder.filePath(rawValue(origin) + QStringLiteral(".png"));
    if (image.isNull() || !hasColour(image) || !image.save(file)) {
      std::fprintf(stderr, "SymbolImageRenderer: could not render %s in colour into %s\n",
                   qPrintable(leadingSymbol(origin)), qPrintable(file));
      return 1;
    }
  }
  QFile header(folder.filePath(QStringLiteral("SymbolImageMetrics.h")));
  if (!header.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      header.write(QStringLiteral("#pragma once\n// Written by SymbolImageRenderer.\n"
                                  "constexpr double symbolImageAdvancePerEm = %1;\n")
                       .arg(advance, 0, 'g', 17)
                       .toUtf8()) < 0) {
    std::fprintf(stderr, "SymbolImageRenderer: could not write %s\n",
                 qPrintable(header.fileName()));
    return 1;
  }
  return 0;
}
