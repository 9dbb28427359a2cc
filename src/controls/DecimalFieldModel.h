#pragma once

#include "TypedNumericFieldModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The behaviour behind DecimalField: numbers written in the current locale.
// The QML type registrar cannot follow a template base, so moc is shown the
// base QML knows.
#ifdef Q_MOC_RUN
class DecimalFieldModel : public NumericFieldModel {
#else
class DecimalFieldModel : public TypedNumericFieldModel<double> {
#endif
  Q_OBJECT
  QML_ELEMENT

public:
  explicit DecimalFieldModel(QObject *parent = nullptr);

  // The current locale's decimal separator, no grouping, zero to two fraction
  // digits; empty for a value that is not a finite number.
  static QString format(double value);
  // Reads a number written in the current locale; text with grouping separators
  // or that is not a finite number gives nothing.
  static std::optional<double> parse(const QString &text);

signals:
  // Every value the field itself writes (typing, commit, stepper); the owner of
  // the value stores it so the two stay bound.
  void valueModified(double value);

protected:
  QString formatted(double value) const override {
    return format(value);
  }
  std::optional<double> parsed(const QString &text) const override {
    return parse(text);
  }
  std::optional<double> boundFrom(const QVariant &bound) const override;
  std::optional<double> fromNumber(double number) const override {
    return number;
  }
  double raised(double value, double step) const override {
    return value + step;
  }
  double lowered(double value, double step) const override {
    return value - step;
  }
  void announceModified(double value) override {
    emit valueModified(value);
  }
};
