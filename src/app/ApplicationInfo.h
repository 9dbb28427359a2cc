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
  // No default: QML would build its own instance of a default-constructible
  // singleton instead of calling create().
  explicit ApplicationInfo(QString converterPath, QObject *parent = nullptr);
  // The converter of the services offered to the engine.
  static ApplicationInfo *create(QQmlEngine *engine, QJSEngine *);

  static QString name();
  static QString version();
  static QString description();
  static QString copyright();
  static QString license();
  QString converterPath() const { return m_converterPath; }
  // Whether the converter is there and which one the build bundled.
  QString converterDescription() const;

private:
  QString m_converterPath;
};
