/*
 * Finds a name's position in a generated list and uses it as an offset into packed pixel data, so
 * names and pixels must keep the same order. requestImage splits the id and passes the rest to one
 * of three static functions, which hold no state and can be called directly. Emoji and check marks
 * at a drawn size borrow the arrays' memory instead of copying it.
 */
#include "SymbolImageProvider.h"

#include "SymbolRasters.h"

#include <QImageReader>
#include <algorithm>

namespace {

// The bootstrap icons are drawn on a 16-pixel grid.
constexpr int iconOwnSize = 16;

qsizetype indexOf(std::span<const char *const> names, const QString &name) {
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const char *entry) { return name == QLatin1String(entry); });
  return found == names.end() ? -1 : found - names.begin();
}

} // namespace

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size,
                                         const QSize &requestedSize) {
  // "checkmark" has no slash, so it is all kind and its name stays empty. An unknown kind leaves
  // the image null.
  const QString kind = id.section(QLatin1Char('/'), 0, 0);
  const QString name = id.section(QLatin1Char('/'), 1);
  QImage image;
  if (kind == QLatin1String("icon")) {
    // An unset QSize is -1 by -1, which falls through to the default size; one given side is
    // enough.
    image = icon(name, std::max(requestedSize.width(), requestedSize.height()));
  } else if (kind == QLatin1String("emoji")) {
    image = emoji(name, requestedSize.height());
  } else if (kind == QLatin1String("checkmark")) {
    image = checkMark(std::max(requestedSize.width(), requestedSize.height()));
  }
  if (size) {
    *size = image.size();
  }
  return image;
}

QImage SymbolImageProvider::icon(const QString &name, int pixelSize) {
  const qsizetype index = indexOf(SymbolRasters::iconNames, name);
  if (index < 0) {
    return {};
  }
  const int size = pixelSize > 0 ? pixelSize : iconOwnSize;
  const auto drawn =
      std::find_if(SymbolRasters::icons.begin(), SymbolRasters::icons.end(),
                   [&](const IconRasters &icons) { return icons.pixelSize == size; });
  // With size 16, the icon at index 2 starts at byte 2 * 16 * 16 = 512. Rows are packed, so the
  // stride is passed explicitly; QImage would otherwise expect 32-bit aligned rows.
  if (drawn != SymbolRasters::icons.end()) {
    // Tinting paints on the image, which must therefore have colour channels.
    return QImage(drawn->coverage + index * size * size, size, size, size, QImage::Format_Alpha8)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  QImageReader reader(QStringLiteral(":/icons/%1.svg").arg(name));
  reader.setScaledSize(QSize(size, size));
  return reader.read();
}

QImage SymbolImageProvider::emoji(const QString &name, int height) {
  const qsizetype index = indexOf(SymbolRasters::emojiNames, name);
  if (index < 0) {
    return {};
  }
  // The offset counts pixels, not bytes, because it is added before the cast.
  const auto image = [index](const EmojiRasters &emoji) {
    return QImage(
        reinterpret_cast<const uchar *>(emoji.pixels + index * emoji.width * emoji.height),
        emoji.width, emoji.height, emoji.width * int(sizeof(quint32)),
        QImage::Format_ARGB32_Premultiplied);
  };
  const EmojiRasters &largest = SymbolRasters::emoji.back();
  if (height <= 0) {
    return image(largest);
  }
  const auto drawn =
      std::find_if(SymbolRasters::emoji.begin(), SymbolRasters::emoji.end(),
                   [&](const EmojiRasters &emoji) { return emoji.height == height; });
  if (drawn != SymbolRasters::emoji.end()) {
    return image(*drawn);
  }
  // The width follows the drawing's proportions: 60 by 72 at height 50 gives 41.67, rounded to 42.
  return image(largest).scaled(qRound(largest.width * double(height) / largest.height), height,
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage SymbolImageProvider::checkMark(int pixelSize) {
  const int ownSize = SymbolRasters::checkMarks.front().size;
  // Leaving the last mark out of the search makes it the fallback, so `drawn` can always be
  // dereferenced. With an own size of 14 and scales 1 to 4, 20 pixels gets scale 2 (28), and 60
  // gets scale 4 (56).
  const auto drawn =
      std::find_if(SymbolRasters::checkMarks.begin(), SymbolRasters::checkMarks.end() - 1,
                   [&](const CheckMarkRasters &mark) { return mark.scale * ownSize >= pixelSize; });
  return QImage(reinterpret_cast<const uchar *>(drawn->pixels), drawn->size, drawn->size,
                drawn->size * int(sizeof(quint32)), QImage::Format_ARGB32);
}
