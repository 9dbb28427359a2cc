#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The four panels of the sidebar, in the order the sidebar lists them, each with
// the screen the detail column shows for it.
class Panels : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  enum class Panel { model, adapter, controlNet, log };
  Q_ENUM(Panel)

  using QObject::QObject;

  // One entry per row: { panel: "model", text: "Model", symbol: "shippingbox",
  // screen: "ConvertModelView.qml" }.
  Q_INVOKABLE static QVariantList rows();
  // The screen file of the panel with that key; the first panel's for an unknown key.
  Q_INVOKABLE static QString screen(const QString &panel);
  static QString key(Panel panel);
};
