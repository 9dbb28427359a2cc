#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The behaviour behind DecimalField: the text being typed follows the value and
// the value follows every text that reads as a number. Bounds apply only when the
// user commits (Return or leaving the field) or steps, never while typing.
class DecimalFieldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(double step READ step WRITE setStep NOTIFY stepChanged)
  // A number, or undefined/null for no bound.
  Q_PROPERTY(QVariant minValue READ minValue WRITE setMinValue NOTIFY minValueChanged)
  Q_PROPERTY(QVariant maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
  explicit DecimalFieldModel(QObject *parent = nullptr);

  // The current locale's decimal separator, no grouping, zero to two fraction
  // digits; empty for a value that is not a finite number.
  static QString format(double value);
  // Reads a number written in the current locale; text with grouping separators
  // or that is not a finite number gives nothing.
  static std::optional<double> parse(const QString &text);

  double value() const { return m_value; }
  void setValue(double value);
  double step() const { return m_step; }
  void setStep(double step);
  QVariant minValue() const;
  void setMinValue(const QVariant &bound);
  QVariant maxValue() const;
  void setMaxValue(const QVariant &bound);
  QString text() const { return m_text; }
  void setText(const QString &text);

  Q_INVOKABLE void commit();
  Q_INVOKABLE void increment();
  Q_INVOKABLE void decrement();

signals:
  void valueChanged();
  // Every value the field itself writes (typing, commit, stepper); the owner of
  // the value stores it so the two stay bound.
  void valueModified(double value);
  void stepChanged();
  void minValueChanged();
  void maxValueChanged();
  void textChanged();

private:
  static std::optional<double> boundFrom(const QVariant &bound);
  void followText();
  void writeValue(double value);

  double m_value = 0;
  double m_step = 1;
  std::optional<double> m_minValue;
  std::optional<double> m_maxValue;
  QString m_text;
};
