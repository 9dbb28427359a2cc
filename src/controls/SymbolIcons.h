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
};
