#pragma once

#include <QQuickImageProvider>

// Serves the symbol icons ("image://symbols/icon/<icon name>") and the model
// origins' emoji ("image://symbols/emoji/<origin raw value>") and the style's
// check mark ("image://symbols/checkmark") from the images
// drawn at build time, at the size asked for in device pixels: an icon's
// width, an emoji's height. A size not drawn then is read from the icon's SVG,
// or scaled from the emoji's largest drawing. Without a size, an icon comes at
// its own 16 pixels and an emoji at its largest. The check mark comes at the
// scale of its own size that the style's image files would give the size asked
// for: the smallest scale at least as large, up to the largest they hold.
class SymbolImageProvider : public QQuickImageProvider {
public:
  SymbolImageProvider();

  QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

  // A null image for a name that has no image.
  static QImage icon(const QString &name, int pixelSize);
  static QImage emoji(const QString &name, int height);
  static QImage checkMark(int pixelSize);
};
