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

QVariantList OptionChoices::modelOrigins() {
  return entries(allModelOrigins());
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
