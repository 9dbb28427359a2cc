#include "update/Version.h"

#include <QDataStream>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An optional sign then ASCII digits only: no spaces, no line breaks, no other
// numeral systems. Values outside the signed 64-bit range are refused.
std::optional<qint64> parseComponent(QStringView piece) {
  QStringView digits = piece;
  if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
    digits = digits.sliced(1);
  if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
    return std::nullopt;
  bool inRange = false;
  const qint64 value = piece.toLongLong(&inRange, 10);
  if (!inRange)
    return std::nullopt;
  return value;
}

} // namespace

Version Version::parse(QStringView text) {
  Version version;
  for (QStringView piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    if (const std::optional<qint64> value = parseComponent(piece))
      version.components.append(*value);
  }
  return version;
}

QString Version::description() const {
  QStringList pieces;
  pieces.reserve(components.size());
  for (qint64 value : components)
    pieces.append(QString::number(value));
  return pieces.join(QLatin1Char('.'));
}

std::weak_ordering operator<=>(const Version &a, const Version &b) {
  if (const auto order = a.major() <=> b.major(); order != 0)
    return order;
  if (const auto order = a.minor() <=> b.minor(); order != 0)
    return order;
  return a.patch() <=> b.patch();
}

QDataStream &operator<<(QDataStream &stream, const Version &version) {
  return stream << version.description();
}

QDataStream &operator>>(QDataStream &stream, Version &version) {
  QString text;
  stream >> text;
  version = Version::parse(text);
  return stream;
}
