#pragma once

#include "NumericBounds.h"
#include "NumericFieldModel.h"

#include <optional>

// The behaviour both field models share, for the kind of number each holds; a
// model supplies how its numbers are written, read and stepped.
template <typename Number> class TypedNumericFieldModel : public NumericFieldModel {
public:
  // The text shows the starting value, zero, in the model's own format.
  explicit TypedNumericFieldModel(const QString &zeroText, QObject *parent = nullptr)
      : NumericFieldModel(zeroText, parent) {}

  Number value() const { return m_value; }
  void setValue(Number value) {
    if (sameNumber(value, m_value)) {
      return;
    }
    m_value = value;
    emit valueChanged();
    setText(formatted(m_value));
  }
  Number step() const { return m_step; }
  void setStep(Number step) {
    if (sameNumber(step, m_step)) {
      return;
    }
    m_step = step;
    emit stepChanged();
  }

  double numberValue() const override { return double(m_value); }
  void setNumberValue(double value) override {
    if (const std::optional<Number> number = fromNumber(value)) {
      setValue(*number);
    }
  }
  double numberStep() const override { return double(m_step); }
  void setNumberStep(double step) override {
    if (const std::optional<Number> number = fromNumber(step)) {
      setStep(*number);
    }
  }
  QVariant minValue() const override { return variantFrom(m_minValue); }
  void setMinValue(const QVariant &bound) override {
    if (replaceBound(m_minValue, bound)) {
      emit minValueChanged();
    }
  }
  QVariant maxValue() const override { return variantFrom(m_maxValue); }
  void setMaxValue(const QVariant &bound) override {
    if (replaceBound(m_maxValue, bound)) {
      emit maxValueChanged();
    }
  }

  void commit() override {
    if (const std::optional<Number> number = parsed(text())) {
      writeValue(NumericBounds::clamped(*number, m_minValue, m_maxValue));
    }
  }
  void increment() override {
    writeValue(NumericBounds::atMost(raised(m_value, m_step), m_maxValue));
  }
  void decrement() override {
    writeValue(NumericBounds::atLeast(lowered(m_value, m_step), m_minValue));
  }

protected:
  virtual QString formatted(Number value) const = 0;
  virtual std::optional<Number> parsed(const QString &text) const = 0;
  // A bound from QML; nothing for one that does not apply.
  virtual std::optional<Number> boundFrom(const QVariant &bound) const = 0;
  // A number from QML; nothing for one the model cannot hold.
  virtual std::optional<Number> fromNumber(double number) const = 0;
  virtual Number raised(Number value, Number step) const = 0;
  virtual Number lowered(Number value, Number step) const = 0;
  // Emits the model's valueModified signal, which carries its own kind of number.
  virtual void announceModified(Number value) = 0;

  void followText() override {
    const std::optional<Number> number = parsed(text());
    if (number && *number != m_value) {
      writeValue(*number);
    }
  }

private:
  // Not-a-number equals itself here, so setting it twice announces one change.
  static bool sameNumber(Number a, Number b) { return a == b || (a != a && b != b); }

  static QVariant variantFrom(const std::optional<Number> &bound) {
    return bound ? QVariant::fromValue(*bound) : QVariant();
  }

  bool replaceBound(std::optional<Number> &held, const QVariant &bound) const {
    const std::optional<Number> number = boundFrom(bound);
    if (number == held) {
      return false;
    }
    held = number;
    return true;
  }

  void writeValue(Number value) {
    setValue(value);
    // Reformatting may already have replaced the value (1.257 becomes 1.26), so
    // announce what is held now, not what was asked for.
    announceModified(m_value);
  }

  Number m_value = 0;
  Number m_step = 1;
  std::optional<Number> m_minValue;
  std::optional<Number> m_maxValue;
};
