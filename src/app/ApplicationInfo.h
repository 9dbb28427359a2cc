#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the About dialog tells: the application, its version and license, and
// the converter it runs, so a user can see whether results will be real models.
class ApplicationInfo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString version READ version CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QString copyright READ copyright CONSTANT)
  Q_PROPERTY(QString license READ license CONSTANT)
  Q_PROPERTY(QString converterPath READ converterPath CONSTANT)
  Q_PROPERTY(QString converterDescription READ converterDescription CONSTANT)

public:
  using QObject::QObject;

  static QString name();
  static QString version();
  static QString description();
  static QString copyright();
  static QString license();
  static QString converterPath();
  // Whether the converter is there and which one the build bundled.
  static QString converterDescription();
};
