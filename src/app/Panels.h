#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The four panels of the sidebar, in the order the sidebar lists them.
class Panels : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  enum class Panel { model, adapter, controlNet, log };
  Q_ENUM(Panel)

  using QObject::QObject;

  // One entry per row: { panel: "model", text: "Model", symbol: "shippingbox" }.
  Q_INVOKABLE static QVariantList rows();
  static QString key(Panel panel);
  static QList<Panel> all();
};
