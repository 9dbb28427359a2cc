/*
 * Turns doubles into locale text and back, and reads bounds given by QML. Writing omits grouping
 * separators and reading rejects them, so text written here can be read again under the same
 * locale.
 */
#include "DecimalFieldModel.h"

#include <QLocale>
#include <cmath>

DecimalFieldModel::DecimalFieldModel(QObject *parent) : TypedNumericFieldModel(format(0), parent) {}

QString DecimalFieldModel::format(double value) {
  if (!std::isfinite(value)) {
    return {};
  }
  // Anything that rounds to zero is shown as "0", never as "-0".
  if (std::abs(value) < 0.005) {
    value = 0;
  }
  // 1234.5 becomes "1234.50" and then "1234.5" where the separator is a point.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = locale.toString(value, 'f', 2);
  // Fixed notation always writes two digits; trailing zeros are not shown.
  const QString zero = locale.zeroDigit();
  const QString separator = locale.decimalPoint();
  // The separator stops this loop, so 100 goes from "100.00" to "100." and its own zeros survive.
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

std::optional<double> DecimalFieldModel::boundFrom(const QVariant &bound) const {
  if (!bound.isValid() || bound.isNull()) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = bound.toDouble(&ok);
  // Infinity passes as a bound; NaN counts as none, since every ordering comparison with it is
  // false.
  if (!ok || std::isnan(number)) {
    return std::nullopt;
  }
  return number;
}
