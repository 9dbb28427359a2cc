#include "engine/LoRAInfo.h"

#include "engine/LocationPath.h"

#include <QHashFunctions>
#include <charconv>

namespace {

// The two-decimal fixed form of printf's "%0.2f", but independent of the
// process locale, which Qt sets from the environment.
QString twoDecimals(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString LoRAInfo::commandLineForm() const {
  return LocationPath::path(url) + QLatin1Char(':') + twoDecimals(ratio);
}

size_t qHash(const LoRAInfo &info, size_t seed) noexcept {
  return qHashMulti(seed, info.url, info.ratio);
}
