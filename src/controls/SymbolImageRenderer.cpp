// Draws the symbol icons and the model origins' emoji at build time, at every
// pixel size the window asks for at the device pixel ratios it supports, into
// SymbolRasterData.cpp (see SymbolRasters.h): the window then shows them
// without parsing SVG or decoding PNG. Each image is what Qt's image reader
// made of the source at that size when the window read it at run time, so the
// window looks as it did. Also writes SymbolImageMetrics.h with the emoji's
// advance, which the text beside them needs. The style's check mark is copied
// from the style's image files at each scale they hold. Run at build time:
// SymbolImageRenderer --output <folder> --svg-folder <folder> --icons <names>
//   --icon-sizes <sizes> --font-sizes <sizes> --ratios <ratios> --origins <raw values>
#include "SymbolIcons.h"
#include "engine/ConversionOptions.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextLayout>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// The emoji are drawn once at twice the em of a large desktop font (24 px);
// every size is scaled from that drawing, as the window used to scale it.
constexpr int emojiEm = 48;

QFont emojiBitmapFont() {
  QFont font;
  font.setPixelSize(emojiEm);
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
  return singleLine(layout).horizontalAdvance() / emojiEm;
}

// The emoji's line centred in an image symbolImageHeightPerEm ems tall.
QImage drawEmoji(const QString &symbol) {
  QTextLayout layout(symbol, emojiBitmapFont());
  const QTextLine line = singleLine(layout);
  const int height = int(std::ceil(emojiEm * SymbolIcons::symbolImageHeightPerEm));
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

// The emoji at a height, as the window's image reader scaled the PNG of the
// large drawing that the resources held before.
QImage emojiAtHeight(const QByteArray &png, int height) {
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "png");
  const QSize full = reader.size();
  reader.setScaledSize(QSize(qRound(full.width() * double(height) / full.height()), height));
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An icon as the window's image reader drew the SVG at that size.
QImage iconAtSize(const QString &file, int size) {
  QImageReader reader(file);
  reader.setScaledSize(QSize(size, size));
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The icons are drawn in one colour, which the window tints: only their coverage is kept.
QByteArray coverage(const QImage &icon) {
  QByteArray bytes;
  bytes.reserve(icon.width() * icon.height());
  for (int y = 0; y < icon.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(icon.constScanLine(y));
    for (int x = 0; x < icon.width(); ++x) {
      if (qRed(row[x]) != 0 || qGreen(row[x]) != 0 || qBlue(row[x]) != 0) {
        throw std::runtime_error("an icon is not drawn in black alone");
      }
      bytes.append(char(qAlpha(row[x])));
    }
  }
  return bytes;
}

QList<double> numbers(const QString &list) {
  QList<double> values;
  for (const QString &text : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber || value <= 0) {
      throw std::runtime_error("not a positive number: " + text.toStdString());
    }
    values << value;
  }
  return values;
}

// Device pixel sizes of the given logical sizes at every ratio, rounded as
// Qt Quick rounds an image's source size times the window's ratio.
std::set<int> pixelSizes(const QList<double> &sizes, const QList<double> &ratios) {
  std::set<int> pixels;
  for (const double size : sizes) {
    for (const double ratio : ratios) {
      pixels.insert(qRound(size * ratio));
    }
  }
  return pixels;
}

// The style's check mark: its image file and the files of twice to four times
// its size, which Qt's image loading picks at device pixel ratios above 1.
QList<QImage> styleCheckMarks() {
  // Importing the style registers the resources that hold its images.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQml\nimport QtQuick.Controls.Fusion\nQtObject {}", QUrl());
  const std::unique_ptr<QObject> imported(component.create());
  if (!imported) {
    throw std::runtime_error("cannot import the style: " + component.errorString().toStdString());
  }
  const QString file =
      QStringLiteral(":/qt-project.org/imports/QtQuick/Controls/Fusion/images/checkmark%1.png");
  QList<QImage> marks;
  for (int scale = 1; scale <= 4; ++scale) {
    const QImage mark(file.arg(scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)));
    if (mark.isNull() || mark.width() != mark.height() ||
        (!marks.isEmpty() && mark.width() != marks.first().width() * scale)) {
      throw std::runtime_error("cannot read the style's check mark at scale " +
                               std::to_string(scale));
    }
    marks << mark.convertToFormat(QImage::Format_ARGB32);
  }
  return marks;
}

class SourceWriter {
public:
  explicit SourceWriter(QTextStream &out) : m_out(out) {}

  void bytes(const QString &name, const QByteArray &data) {
    m_out << "const uchar " << name << "[] = {";
    for (qsizetype i = 0; i < data.size(); ++i) {
      m_out << (i % 24 == 0 ? "\n    " : " ") << int(uchar(data.at(i))) << ',';
    }
    m_out << "\n};\n";
  }

  void pixels(const QString &name, const QList<QImage> &images) {
    m_out << "const quint32 " << name << "[] = {";
    int count = 0;
    for (const QImage &image : images) {
      for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++count) {
          m_out << (count % 8 == 0 ? "\n    " : " ") << "0x"
                << QStringLiteral("%1").arg(row[x], 8, 16, QLatin1Char('0')) << "u,";
        }
      }
    }
    m_out << "\n};\n";
  }

  void names(const QString &name, const QStringList &list) {
    m_out << "const char *const " << name << "[] = {";
    for (const QString &entry : list) {
      m_out << "\"" << entry << "\", ";
    }
    m_out << "};\n";
  }

private:
  QTextStream &m_out;
};

// The sizes to draw; the arrays of those at a ratio of 1 come first and
// together, so that a window at that ratio touches one stretch of the file.
struct Options {
  QDir output;
  QDir svgFolder;
  QStringList icons;
  std::set<int> iconPixelSizes;
  std::set<int> iconPixelSizesAtOne;
  std::set<int> emojiHeights;
  std::set<int> emojiHeightsAtOne;
  QStringList origins;
};

std::set<int> emojiHeights(const QList<double> &fontSizes, const QList<double> &ratios) {
  std::set<int> heights;
  for (const double fontSize : fontSizes) {
    for (const double ratio : ratios) {
      heights.insert(qRound(SymbolIcons::symbolImageHeight(fontSize) * ratio));
    }
  }
  return heights;
}

Options parse(const QCoreApplication &app) {
  QCommandLineParser parser;
  const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("folder"));
  const QCommandLineOption svgFolder(QStringLiteral("svg-folder"), QString(),
                                     QStringLiteral("folder"));
  const QCommandLineOption icons(QStringLiteral("icons"), QString(), QStringLiteral("names"));
  const QCommandLineOption iconSizes(QStringLiteral("icon-sizes"), QString(),
                                     QStringLiteral("sizes"));
  const QCommandLineOption fontSizes(QStringLiteral("font-sizes"), QString(),
                                     QStringLiteral("sizes"));
  const QCommandLineOption ratios(QStringLiteral("ratios"), QString(), QStringLiteral("ratios"));
  const QCommandLineOption origins(QStringLiteral("origins"), QString(),
                                   QStringLiteral("raw values"));
  parser.addOptions({output, svgFolder, icons, iconSizes, fontSizes, ratios, origins});
  parser.process(app);
  for (const QCommandLineOption &option :
       {output, svgFolder, icons, iconSizes, fontSizes, ratios, origins}) {
    if (parser.value(option).isEmpty()) {
      throw std::runtime_error("missing --" + option.names().first().toStdString());
    }
  }
  QStringList knownOrigins;
  for (const ModelOrigin origin : allModelOrigins()) {
    knownOrigins << rawValue(origin);
  }
  const QStringList originList = parser.value(origins).split(QLatin1Char(','));
  if (originList != knownOrigins) {
    throw std::runtime_error("--origins must be " +
                             knownOrigins.join(QLatin1Char(',')).toStdString());
  }
  const QList<double> ratioList = numbers(parser.value(ratios));
  if (!ratioList.contains(1.0)) {
    throw std::runtime_error("--ratios must hold 1");
  }
  const QList<double> iconSizeList = numbers(parser.value(iconSizes));
  const QList<double> fontSizeList = numbers(parser.value(fontSizes));
  return {QDir(parser.value(output)),
          QDir(parser.value(svgFolder)),
          parser.value(icons).split(QLatin1Char(',')),
          pixelSizes(iconSizeList, ratioList),
          pixelSizes(iconSizeList, {1.0}),
          emojiHeights(fontSizeList, ratioList),
          emojiHeights(fontSizeList, {1.0}),
          originList};
}

void writeIconArrays(const Options &options, const std::set<int> &sizes, SourceWriter &writer) {
  for (const int size : sizes) {
    QByteArray data;
    for (const QString &name : options.icons) {
      const QImage icon =
          iconAtSize(options.svgFolder.filePath(name + QStringLiteral(".svg")), size);
      if (icon.size() != QSize(size, size)) {
        throw std::runtime_error("cannot draw " + name.toStdString());
      }
      data += coverage(icon);
    }
    writer.bytes(QStringLiteral("icons%1").arg(size), data);
  }
}

void writeIconTable(const Options &options, SourceWriter &writer, QTextStream &out) {
  writer.names(QStringLiteral("iconNameList"), options.icons);
  out << "const IconRasters iconList[] = {\n";
  for (const int size : options.iconPixelSizes) {
    out << "    {" << size << ", icons" << size << "},\n";
  }
  out << "};\n";
}

// Each origin's emoji drawn large, as PNG: what the window once read.
QList<QByteArray> emojiDrawings() {
  const double advance = advancePerEm(leadingSymbol(allModelOrigins().first()));
  QList<QByteArray> pngs;
  for (const ModelOrigin origin : allModelOrigins()) {
    if (advancePerEm(leadingSymbol(origin)) != advance) {
      throw std::runtime_error("the emoji differ in advance");
    }
    const QImage image = drawEmoji(leadingSymbol(origin));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !hasColour(image) || !image.save(&buffer, "png")) {
      throw std::runtime_error("cannot draw " + leadingSymbol(origin).toStdString() + " in colour");
    }
    pngs << png;
  }
  return pngs;
}

// Returns each height's width.
std::map<int, int> writeEmojiArrays(const QList<QByteArray> &pngs, const std::set<int> &heights,
                                    SourceWriter &writer) {
  std::map<int, int> widths;
  for (const int height : heights) {
    QList<QImage> images;
    for (const QByteArray &png : pngs) {
      images << emojiAtHeight(png, height);
    }
    widths[height] = images.first().width();
    writer.pixels(QStringLiteral("emoji%1").arg(height), images);
  }
  return widths;
}

void writeEmojiTable(const Options &options, const std::map<int, int> &widths, SourceWriter &writer,
                     QTextStream &out) {
  writer.names(QStringLiteral("emojiNameList"), options.origins);
  out << "const EmojiRasters emojiList[] = {\n";
  for (const auto &[height, width] : widths) {
    out << "    {" << width << ", " << height << ", emoji" << height << "},\n";
  }
  out << "};\n";
}

std::set<int> without(const std::set<int> &all, const std::set<int> &some) {
  std::set<int> rest;
  std::set_difference(all.begin(), all.end(), some.begin(), some.end(),
                      std::inserter(rest, rest.end()));
  return rest;
}

void writeCheckMarks(SourceWriter &writer, QTextStream &out) {
  const QList<QImage> marks = styleCheckMarks();
  for (qsizetype index = 0; index < marks.size(); ++index) {
    writer.pixels(QStringLiteral("checkMark%1").arg(index + 1), {marks.at(index)});
  }
  out << "const CheckMarkRasters checkMarkList[] = {\n";
  for (qsizetype index = 0; index < marks.size(); ++index) {
    out << "    {" << index + 1 << ", " << marks.at(index).width() << ", checkMark" << index + 1
        << "},\n";
  }
  out << "};\n";
}

void writeFile(const QString &path, const QString &text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

void render(const Options &options) {
  QString source;
  QTextStream out(&source);
  SourceWriter writer(out);
  out << "// Written by SymbolImageRenderer.\n#include \"SymbolRasters.h\"\n\nnamespace {\n\n";
  const QList<QByteArray> pngs = emojiDrawings();
  std::set<int> laterHeights = without(options.emojiHeights, options.emojiHeightsAtOne);
  // The drawing's own height, from which the window scales sizes not drawn here.
  laterHeights.insert(int(std::ceil(emojiEm * SymbolIcons::symbolImageHeightPerEm)));
  writeIconArrays(options, options.iconPixelSizesAtOne, writer);
  std::map<int, int> widths = writeEmojiArrays(pngs, options.emojiHeightsAtOne, writer);
  writeCheckMarks(writer, out);
  writeIconArrays(options, without(options.iconPixelSizes, options.iconPixelSizesAtOne), writer);
  widths.merge(writeEmojiArrays(pngs, laterHeights, writer));
  writeIconTable(options, writer, out);
  writeEmojiTable(options, widths, writer, out);
  const double advance = advancePerEm(leadingSymbol(allModelOrigins().first()));
  out << "\n} // namespace\n\n"
         "const std::span<const char *const> SymbolRasters::iconNames{iconNameList};\n"
         "const std::span<const IconRasters> SymbolRasters::icons{iconList};\n"
         "const std::span<const char *const> SymbolRasters::emojiNames{emojiNameList};\n"
         "const std::span<const EmojiRasters> SymbolRasters::emoji{emojiList};\n"
         "const std::span<const CheckMarkRasters> SymbolRasters::checkMarks{checkMarkList};\n";
  out.flush();
  writeFile(options.output.filePath(QStringLiteral("SymbolRasterData.cpp")), source);
  writeFile(options.output.filePath(QStringLiteral("SymbolImageMetrics.h")),
            QStringLiteral("#pragma once\n// Written by SymbolImageRenderer.\n"
                           "constexpr double symbolImageAdvancePerEm = %1;\n")
                .arg(advance, 0, 'g', 17));
}

} // namespace

int main(int argc, char *argv[]) {
  const QGuiApplication app(argc, argv);
  try {
    render(parse(app));
  } catch (const std::exception &error) {
    std::fprintf(stderr, "SymbolImageRenderer: %s\n", error.what());
    return 1;
  }
  return 0;
}
