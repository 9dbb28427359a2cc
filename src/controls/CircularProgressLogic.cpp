/*
 * Both answers rest on one reading of the QML value, where undefined, null, unconvertible and NaN
 * all count as absent.
 */
#include "CircularProgressLogic.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::optional<double> fractionFrom(const QVariant &progress) {
  if (!progress.isValid() || progress.isNull()) {
    return std::nullopt;
  }
  bool ok = false;
  const double fraction = progress.toDouble(&ok);
  // NaN has to stop here: std::clamp would hand it back unchanged.
  if (!ok || std::isnan(fraction)) {
    return std::nullopt;
  }
  return fraction;
}

} // namespace

bool CircularProgressLogic::showsSpinner(const QVariant &progress) {
  const std::optional<double> fraction = fractionFrom(progress);
  // -0.2 and 1.3 draw an arc, limited to 0 and 1.
  return !fraction || *fraction == 0.0 || *fraction == 1.0;
}

double CircularProgressLogic::arcFraction(const QVariant &progress) {
  return std::clamp(fractionFrom(progress).value_or(0.0), 0.0, 1.0);
}
