/*
 * Converts between text, QML doubles and 64-bit integers, keeping exact integers away from double
 * wherever the input allows it. Numbers that must come through double are rounded and saturated in
 * one place, and stepping saturates separately in integer arithmetic.
 */
#include "IntegerFieldModel.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 smallest = std::numeric_limits<qint64>::min();
constexpr qint64 largest = std::numeric_limits<qint64>::max();

} // namespace

// format() is static, so it can supply the base's text before this object is constructed.
IntegerFieldModel::IntegerFieldModel(QObject *parent) : TypedNumericFieldModel(format(0), parent) {}

QString IntegerFieldModel::format(qint64 value) {
  return QString::number(value);
}

std::optional<qint64> IntegerFieldModel::parse(const QString &text) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  if (!pattern.match(text).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 number = text.toLongLong(&ok); // fails outside the 64-bit range
  if (!ok) {
    return std::nullopt;
  }
  return number;
}

std::optional<qint64> IntegerFieldModel::boundFrom(const QVariant &bound) const {
  if (!bound.isValid() || bound.isNull()) {
    return std::nullopt;
  }
  // Integers and strings skip the double route, which cannot hold every integer beyond 2^53:
  // 9007199254740993 would become 9007199254740992.
  switch (bound.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
    return bound.toLongLong();
  case QMetaType::QString:
    // Follows the rules for typed text, so "1.5" gives no bound, while the number 1.5 below rounds
    // to 2.
    return parse(bound.toString());
  default:
    break;
  }
  bool ok = false;
  const double number = bound.toDouble(&ok);
  return ok ? fromNumber(number) : std::nullopt;
}

// Out-of-range numbers saturate rather than wrap.
std::optional<qint64> IntegerFieldModel::fromNumber(double number) const {
  if (std::isnan(number)) {
    return std::nullopt;
  }
  // 2^63 is one above the largest value, and a double cannot hold that largest value exactly, so
  // the test includes equality.
  if (number >= 0x1p63) {
    return largest;
  }
  if (number <= -0x1p63) {
    return smallest;
  }
  return qint64(std::llround(number));
}

qint64 IntegerFieldModel::raised(qint64 value, qint64 step) const {
  qint64 sum = 0;
  if (qAddOverflow(value, step, &sum)) {
    // The step's sign tells which end was passed; a negative step can only overflow downwards.
    return step > 0 ? largest : smallest;
  }
  return sum;
}

qint64 IntegerFieldModel::lowered(qint64 value, qint64 step) const {
  qint64 difference = 0;
  if (qSubOverflow(value, step, &difference)) {
    // Subtracting a negative step goes up, so the ends swap.
    return step < 0 ? largest : smallest;
  }
  return difference;
}
