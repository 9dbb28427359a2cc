#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The outcome of a file chooser. A chooser that hands back no usable URL has
// failed; such failures are only written to standard output, never shown.
class FileImport : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  // True for a usable URL; otherwise writes "File import failed" and returns false.
  Q_INVOKABLE static bool succeeded(const QUrl &picked);
};
