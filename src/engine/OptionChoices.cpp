#include "engine/OptionChoices.h"

#include "engine/ConversionOptions.h"

#include <QVariantMap>

namespace {

template <typename Option> QVariantMap entry(Option option) {
  return {{QStringLiteral("value"), int(option)},
          {QStringLiteral("rawValue"), rawValue(option)},
          {QStringLiteral("text"), displayText(option)}};
}

template <typename Option> QVariantList entries(const QList<Option> &cases) {
  QVariantList list;
  for (Option option : cases) {
    list.append(entry(option));
  }
  return list;
}

} // namespace

QVariantList OptionChoices::computeUnits() {
  QVariantList list;
  for (ComputeUnits units : allComputeUnits()) {
    QVariantMap map = entry(units);
    map.insert(QStringLiteral("shortText"), shortText(units));
    list.append(map);
  }
  return list;
}

// An origin's leading emoji is drawn from an image rendered at build time: laid
// out from the colour emoji font, its bitmap was decoded again at every layout
// pass. A translation that changes the emoji keeps it in the text instead.
QVariantList OptionChoices::modelOrigins() {
  QVariantList list;
  for (ModelOrigin origin : allModelOrigins()) {
    QVariantMap map = entry(origin);
    const QString symbol = leadingSymbol(origin);
    const QString text = displayText(origin);
    if (text.startsWith(symbol + QLatin1Char(' '))) {
      map.insert(QStringLiteral("hasSymbolImage"), true);
      map.insert(QStringLiteral("textBesideSymbol"), text.mid(symbol.size()));
    }
    list.append(map);
  }
  return list;
}
QVariantList OptionChoices::compressions() {
  return entries(allCompressions());
}
QVariantList OptionChoices::outputSizes() {
  return entries(allOutputSizes());
}
QVariantList OptionChoices::conditioningSupports() {
  return entries(allConditioningSupports());
}
