#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The one table that maps the system symbols the screens name to the
// bootstrap icons compiled into the application. The images come from the
// SymbolImageProvider that the singleton gives its engine.
class SymbolIcons : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  static SymbolIcons *create(QQmlEngine *engine, QJSEngine *);

  // The image of a known symbol, an empty URL otherwise.
  Q_INVOKABLE static QUrl source(const QString &symbol);
  static QString iconName(const QString &symbol);
  // The image of a model origin's leading emoji, by the origin's raw value.
  Q_INVOKABLE static QUrl emojiSource(const QString &origin);
  // The style's check mark, 14 pixels square.
  Q_INVOKABLE static QUrl checkMarkSource();

  // Colour emoji drawn from images (OptionChoices' "hasSymbolImage") are rendered
  // this many ems tall, the emoji's line centred in them; the height in pixels
  // of such an image beside text of the given pixel size, and the advance of its
  // emoji there, where the text after it starts.
  static constexpr double symbolImageHeightPerEm = 1.5;
  Q_INVOKABLE static int symbolImageHeight(double fontPixelSize) {
    return qRound(fontPixelSize * symbolImageHeightPerEm);
  }
  Q_INVOKABLE static double symbolImageAdvance(double fontPixelSize);

private:
  // Not default-constructible, so that QML makes the singleton through create().
  SymbolIcons() = default;
};
