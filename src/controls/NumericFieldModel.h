#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// What NumericFieldFrame sees of a DecimalFieldModel or an IntegerFieldModel:
// the text being typed follows the value and the value follows every text that
// reads as a number. Bounds apply only when the user commits (Return or leaving
// the field) or steps, never while typing.
class NumericFieldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A field's model is a DecimalFieldModel or an IntegerFieldModel.")
  // QML numbers are doubles; each model holds and formats its own kind of number.
  Q_PROPERTY(double value READ numberValue WRITE setNumberValue NOTIFY valueChanged)
  Q_PROPERTY(double step READ numberStep WRITE setNumberStep NOTIFY stepChanged)
  // A number, or undefined/null for no bound.
  Q_PROPERTY(QVariant minValue READ minValue WRITE setMinValue NOTIFY minValueChanged)
  Q_PROPERTY(QVariant maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
  explicit NumericFieldModel(const QString &text, QObject *parent = nullptr)
      : QObject(parent), m_text(text) {}

  virtual double numberValue() const = 0;
  virtual void setNumberValue(double value) = 0;
  virtual double numberStep() const = 0;
  virtual void setNumberStep(double step) = 0;
  virtual QVariant minValue() const = 0;
  virtual void setMinValue(const QVariant &bound) = 0;
  virtual QVariant maxValue() const = 0;
  virtual void setMaxValue(const QVariant &bound) = 0;
  QString text() const { return m_text; }
  void setText(const QString &text);

  Q_INVOKABLE virtual void commit() = 0;
  Q_INVOKABLE virtual void increment() = 0;
  Q_INVOKABLE virtual void decrement() = 0;

signals:
  void valueChanged();
  void stepChanged();
  void minValueChanged();
  void maxValueChanged();
  void textChanged();

protected:
  // Live update: no bounds while typing, so the value may pass them until commit.
  virtual void followText() = 0;

private:
  QString m_text;
};
