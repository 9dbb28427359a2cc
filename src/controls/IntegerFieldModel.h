#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The behaviour behind IntegerField: a signed 64-bit value edited as plain
// base-10 text. Typing follows the value at once; bounds apply on commit and on
// the stepper. The stepper saturates at the limits of the 64-bit range instead
// of wrapping around.
class IntegerFieldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // QML numbers are doubles and QML cannot assign a literal to a 64-bit
  // property, so views see doubles; they are held and formatted as qint64, and
  // doubles outside the 64-bit range saturate.
  Q_PROPERTY(double value READ numberValue WRITE setNumberValue NOTIFY valueChanged)
  Q_PROPERTY(double step READ numberStep WRITE setNumberStep NOTIFY stepChanged)
  // A number, or undefined/null for no bound.
  Q_PROPERTY(QVariant minValue READ minValue WRITE setMinValue NOTIFY minValueChanged)
  Q_PROPERTY(QVariant maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
  explicit IntegerFieldModel(QObject *parent = nullptr);

  static QString format(qint64 value);
  // An optional sign and ASCII digits only, within the 64-bit range: spaces,
  // decimal and grouping separators all make the text unreadable.
  static std::optional<qint64> parse(const QString &text);

  qint64 value() const { return m_value; }
  void setValue(qint64 value);
  double numberValue() const { return double(m_value); }
  void setNumberValue(double value);
  qint64 step() const { return m_step; }
  void setStep(qint64 step);
  double numberStep() const { return double(m_step); }
  void setNumberStep(double step);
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
  void valueModified(qint64 value);
  void stepChanged();
  void minValueChanged();
  void maxValueChanged();
  void textChanged();

private:
  static std::optional<qint64> boundFrom(const QVariant &bound);
  void followText();
  void writeValue(qint64 value);

  qint64 m_value = 0;
  qint64 m_step = 1;
  std::optional<qint64> m_minValue;
  std::optional<qint64> m_maxValue;
  QString m_text;
};
