#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The one table that maps the system symbols the screens name to the
// bootstrap icons compiled into the application.
class SymbolIcons : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  // "qrc:/icons/<icon>.svg" for a known symbol, an empty URL otherwise.
  Q_INVOKABLE static QUrl source(const QString &symbol);
  static QString iconName(const QString &symbol);

  // Colour emoji drawn from images (OptionChoices' "symbolImage") are rendered
  // this many ems tall, the emoji's line centred in them; the height in pixels
  // of such an image beside text of the given pixel size, and the advance of its
  // emoji there, where the text after it starts.
  static constexpr double symbolImageHeightPerEm = 1.5;
  Q_INVOKABLE static int symbolImageHeight(double fontPixelSize);
  Q_INVOKABLE static double symbolImageAdvance(double fontPixelSize);
};
