#include "IntegerFieldModel.h"

#include "NumericBounds.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 smallest = std::numeric_limits<qint64>::min();
constexpr qint64 largest = std::numeric_limits<qint64>::max();

qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (qAddOverflow(a, b, &sum)) {
    return b > 0 ? largest : smallest;
  }
  return sum;
}

qint64 saturatingSubtract(qint64 a, qint64 b) {
  qint64 difference = 0;
  if (qSubOverflow(a, b, &difference)) {
    return b < 0 ? largest : smallest;
  }
  return difference;
}

// QML hands numbers over as doubles; out-of-range ones saturate rather than wrap.
std::optional<qint64> integerFromDouble(double number) {
  if (std::isnan(number)) {
    return std::nullopt;
  }
  if (number >= 0x1p63) {
    return largest;
  }
  if (number <= -0x1p63) {
    return smallest;
  }
  return qint64(std::llround(number));
}

} // namespace

IntegerFieldModel::IntegerFieldModel(QObject *parent) : QObject(parent), m_text(format(m_value)) {}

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

void IntegerFieldModel::setValue(qint64 value) {
  if (value == m_value) {
    return;
  }
  m_value = value;
  emit valueChanged();
  setText(format(m_value));
}

void IntegerFieldModel::setNumberValue(double value) {
  if (const std::optional<qint64> integer = integerFromDouble(value)) {
    setValue(*integer);
  }
}

void IntegerFieldModel::setNumberStep(double step) {
  if (const std::optional<qint64> integer = integerFromDouble(step)) {
    setStep(*integer);
  }
}

void IntegerFieldModel::setStep(qint64 step) {
  if (step == m_step) {
    return;
  }
  m_step = step;
  emit stepChanged();
}

std::optional<qint64> IntegerFieldModel::boundFrom(const QVariant &bound) {
  if (!bound.isValid() || bound.isNull()) {
    return std::nullopt;
  }
  switch (bound.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
    return bound.toLongLong();
  case QMetaType::QString:
    return parse(bound.toString());
  default:
    break;
  }
  bool ok = false;
  const double number = bound.toDouble(&ok);
  return ok ? integerFromDouble(number) : std::nullopt;
}

QVariant IntegerFieldModel::minValue() const {
  return m_minValue ? QVariant(*m_minValue) : QVariant();
}

void IntegerFieldModel::setMinValue(const QVariant &bound) {
  const std::optional<qint64> minValue = boundFrom(bound);
  if (minValue == m_minValue) {
    return;
  }
  m_minValue = minValue;
  emit minValueChanged();
}

QVariant IntegerFieldModel::maxValue() const {
  return m_maxValue ? QVariant(*m_maxValue) : QVariant();
}

void IntegerFieldModel::setMaxValue(const QVariant &bound) {
  const std::optional<qint64> maxValue = boundFrom(bound);
  if (maxValue == m_maxValue) {
    return;
  }
  m_maxValue = maxValue;
  emit maxValueChanged();
}

void IntegerFieldModel::setText(const QString &text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  emit textChanged();
  followText();
}

// Live update: no bounds while typing, so the value may pass them until commit.
void IntegerFieldModel::followText() {
  const std::optional<qint64> number = parse(m_text);
  if (number && *number != m_value) {
    writeValue(*number);
  }
}

void IntegerFieldModel::writeValue(qint64 value) {
  setValue(value);
  emit valueModified(m_value);
}

void IntegerFieldModel::commit() {
  const std::optional<qint64> number = parse(m_text);
  if (number) {
    writeValue(NumericBounds::clamped(*number, m_minValue, m_maxValue));
  }
}

void IntegerFieldModel::increment() {
  const qint64 raised = saturatingAdd(m_value, m_step);
  writeValue(NumericBounds::atMost(raised, m_maxValue));
}

void IntegerFieldModel::decrement() {
  const qint64 lowered = saturatingSubtract(m_value, m_step);
  writeValue(NumericBounds::atLeast(lowered, m_minValue));
}
