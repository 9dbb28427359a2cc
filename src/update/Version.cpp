/*
 * Reads dotted version numbers from text, writes them back and orders them. Streams store the text
 * of description() and load it through parse(), so loaded versions obey the same rules as typed
 * ones.
 */
#include "update/Version.h"

#include <QDataStream>
#include <QStringList>
#include <algorithm>

namespace {

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An optional sign then ASCII digits only: no spaces, no line breaks, no other
// numeral systems.
bool isInteger(QStringView piece) {
  QStringView digits = piece;
  if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
    digits = digits.sliced(1);
  }
  // The empty test matters for a lone sign: all_of() is true for an empty range.
  return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isAsciiDigit);
}

} // namespace

Version Version::parse(QStringView text) {
  Version version;
  for (QStringView piece : text.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    if (!isInteger(piece)) {
      // The later pieces close up, so 1.beta.3 is read as 1.3.
      continue;
    }
    bool inRange = false;
    const qint64 value = piece.toLongLong(&inRange, 10);
    // Dropping only that number would shift the later ones into its place.
    if (!inRange) {
      return {};
    }
    version.components.append(value);
  }
  return version;
}

QString Version::description() const {
  QStringList pieces;
  pieces.reserve(components.size());
  for (qint64 value : components) {
    pieces.append(QString::number(value));
  }
  return pieces.join(QLatin1Char('.'));
}

std::weak_ordering operator<=>(const Version &a, const Version &b) {
  // Components compare as numbers, so 1.10 comes after 1.9; the next one counts only when these
  // are equal.
  if (const auto order = a.major() <=> b.major(); order != 0) {
    return order;
  }
  if (const auto order = a.minor() <=> b.minor(); order != 0) {
    return order;
  }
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
