#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Picker entries for the views. Each entry is a map with "value" (the case as
// int), "rawValue", "text" (display text) and, for compute units, "shortText".
// A model origin's also has "hasSymbolImage" (its leading emoji is drawn as an image,
// which SymbolIcons serves by the origin's raw value) and "textBesideSymbol" (the text after the
// emoji). Entries come in declaration order.
class OptionChoices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  Q_INVOKABLE static QVariantList computeUnits();
  Q_INVOKABLE static QVariantList modelOrigins();
  Q_INVOKABLE static QVariantList compressions();
  Q_INVOKABLE static QVariantList outputSizes();
  Q_INVOKABLE static QVariantList conditioningSupports();
};
