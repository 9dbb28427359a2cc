#include "DecimalFieldModel.h"

#include "NumericBounds.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

DecimalFieldModel::DecimalFieldModel(QObject *parent) : QObject(parent), m_text(format(m_value)) {}

QString DecimalFieldModel::format(double value) {
  if (!std::isfinite(value)) {
    return {};
  }
  // Anything that rounds to zero is shown as "0", never as "-0".
  if (std::abs(value) < 0.005) {
    value = 0;
  }
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = locale.toString(value, 'f', 2);
  // Fixed notation always writes two digits; trailing zeros are not shown.
  const QString zero = locale.zeroDigit();
  const QString separator = locale.decimalPoint();
  while (text.endsWith(zero)) {
    text.chop(zero.size());
  }
  if (text.endsWith(separator)) {
    text.chop(separator.size());
  }
  return text;
}

std::optional<double> DecimalFieldModel::parse(const QString &text) {
  QLocale locale;
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double number = locale.toDouble(text, &ok);
  if (!ok || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

void DecimalFieldModel::setValue(double value) {
  if (sameNumber(value, m_value)) {
    return;
  }
  m_value = value;
  emit valueChanged();
  setText(format(m_value));
}

void DecimalFieldModel::setStep(double step) {
  if (sameNumber(step, m_step)) {
    return;
  }
  m_step = step;
  emit stepChanged();
}

std::optional<double> DecimalFieldModel::boundFrom(const QVariant &bound) {
  if (!bound.isValid() || bound.isNull()) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = bound.toDouble(&ok);
  if (!ok || std::isnan(number)) {
    return std::nullopt;
  }
  return number;
}

QVariant DecimalFieldModel::minValue() const {
  return m_minValue ? QVariant(*m_minValue) : QVariant();
}

void DecimalFieldModel::setMinValue(const QVariant &bound) {
  const std::optional<double> minValue = boundFrom(bound);
  if (minValue == m_minValue) {
    return;
  }
  m_minValue = minValue;
  emit minValueChanged();
}

QVariant DecimalFieldModel::maxValue() const {
  return m_maxValue ? QVariant(*m_maxValue) : QVariant();
}

void DecimalFieldModel::setMaxValue(const QVariant &bound) {
  const std::optional<double> maxValue = boundFrom(bound);
  if (maxValue == m_maxValue) {
    return;
  }
  m_maxValue = maxValue;
  emit maxValueChanged();
}

void DecimalFieldModel::setText(const QString &text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  emit textChanged();
  followText();
}

// Live update: no bounds while typing, so the value may pass them until commit.
void DecimalFieldModel::followText() {
  const std::optional<double> number = parse(m_text);
  if (number && *number != m_value) {
    writeValue(*number);
  }
}

void DecimalFieldModel::writeValue(double value) {
  setValue(value);
  // Reformatting may already have replaced the value (1.257 becomes 1.26), so
  // announce what is held now, not what was asked for.
  emit valueModified(m_value);
}

void DecimalFieldModel::commit() {
  const std::optional<double> number = parse(m_text);
  if (number) {
    writeValue(NumericBounds::clamped(*number, m_minValue, m_maxValue));
  }
}

void DecimalFieldModel::increment() {
  const double raised = m_value + m_step;
  writeValue(NumericBounds::atMost(raised, m_maxValue));
}

void DecimalFieldModel::decrement() {
  const double lowered = m_value - m_step;
  writeValue(NumericBounds::atLeast(lowered, m_minValue));
}
