#pragma once

#include <QQuickImageProvider>

// Serves the symbol icons ("image://symbols/icon/<icon name>") and the model
// origins' emoji ("image://symbols/emoji/<origin raw value>") from the images
// drawn at build time, at the size asked for in device pixels: an icon's
// width, an emoji's height. A size not drawn then is read from the icon's SVG,
// or scaled from the emoji's largest drawing. Without a size, an icon comes at
// its own 16 pixels and an emoji at its largest.
class SymbolImageProvider : public QQuickImageProvider {
public:
  SymbolImageProvider();

  QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

  // A null image for a name that has no image.
  static QImage icon(const QString &name, int pixelSize);
  static QImage emoji(const QString &name, int height);
};
