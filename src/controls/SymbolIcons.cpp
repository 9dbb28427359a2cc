/*
 * Translates symbol names into icon names and builds the image URLs that QML loads through one
 * provider. Creation registers that provider with the engine, and each URL carries the same
 * provider name, so requests reach it. Only icon URLs go through the table; emoji and check mark
 * URLs are built directly.
 */
#include "SymbolIcons.h"

#include "SymbolImageMetrics.h"
#include "SymbolImageProvider.h"

#include <QHash>
#include <QQmlEngine>

namespace {

const QHash<QString, QString> &symbolTable() {
  // Built on the first call and shared afterwards, which makes returning a reference valid.
  static const QHash<QString, QString> table{
      {QStringLiteral("folder"), QStringLiteral("folder")},
      {QStringLiteral("doc"), QStringLiteral("file-earmark")},
      {QStringLiteral("arrow.up"), QStringLiteral("arrow-up")},
      {QStringLiteral("moon.zzz.fill"), QStringLiteral("moon-stars-fill")},
      {QStringLiteral("trash"), QStringLiteral("trash")},
      {QStringLiteral("terminal"), QStringLiteral("terminal")},
      {QStringLiteral("dock.arrow.down.rectangle"), QStringLiteral("arrow-down-square")},
      {QStringLiteral("shippingbox"), QStringLiteral("box-seam")},
      {QStringLiteral("slider.horizontal.3"), QStringLiteral("sliders")},
      {QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
       QStringLiteral("bezier2")},
      {QStringLiteral("doc.text.below.ecg"), QStringLiteral("journal-text")},
      {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamation-triangle")},
      {QStringLiteral("doc.on.doc"), QStringLiteral("files")},
      {QStringLiteral("doc.on.clipboard"), QStringLiteral("clipboard")},
      {QStringLiteral("xmark.circle.fill"), QStringLiteral("x-circle-fill")},
      {QStringLiteral("stop.fill"), QStringLiteral("stop-fill")},
      {QStringLiteral("play.fill"), QStringLiteral("play-fill")},
      {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check-circle-fill")},
      {QStringLiteral("checkmark.circle"), QStringLiteral("check-circle")},
      {QStringLiteral("sidebar.left"), QStringLiteral("layout-sidebar")},
      {QStringLiteral("chevron.up"), QStringLiteral("chevron-up")},
      {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
  };
  return table;
}

// Registration and URLs must use the same name, or the engine finds no provider for the image.
QString providerName() {
  return QStringLiteral("symbols");
}

} // namespace

SymbolIcons *SymbolIcons::create(QQmlEngine *engine, QJSEngine *) {
  // Registers once per engine, so a second call on the same engine keeps the existing provider.
  // The engine takes ownership of the one added.
  if (!engine->imageProvider(providerName())) {
    engine->addImageProvider(providerName(), new SymbolImageProvider);
  }
  return new SymbolIcons;
}

QString SymbolIcons::iconName(const QString &symbol) {
  // A symbol absent from the table gives an empty string, which source() turns into an empty URL.
  return symbolTable().value(symbol);
}

QUrl SymbolIcons::source(const QString &symbol) {
  const QString name = iconName(symbol);
  if (name.isEmpty()) {
    return {};
  }
  return QUrl(QStringLiteral("image://%1/icon/%2").arg(providerName(), name));
}

QUrl SymbolIcons::emojiSource(const QString &origin) {
  // Both values are filled in by one arg() call, so a "%1" inside the origin is not replaced in
  // turn.
  return QUrl(QStringLiteral("image://%1/emoji/%2").arg(providerName(), origin));
}

QUrl SymbolIcons::checkMarkSource() {
  return QUrl(QStringLiteral("image://%1/checkmark").arg(providerName()));
}

double SymbolIcons::symbolImageAdvance(double fontPixelSize) {
  // Proportional to the font size: doubling the pixels doubles the advance.
  return fontPixelSize * symbolImageAdvancePerEm;
}
