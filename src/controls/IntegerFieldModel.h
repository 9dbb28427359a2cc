#pragma once

#include "TypedNumericFieldModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The behaviour behind IntegerField: a signed 64-bit value edited as plain
// base-10 text. QML numbers are doubles, so views see doubles; doubles outside
// the 64-bit range saturate, and so does the stepper instead of wrapping around.
// The QML type registrar cannot follow a template base, so moc is shown the
// base QML knows.
#ifdef Q_MOC_RUN
class IntegerFieldModel : public NumericFieldModel {
#else
class IntegerFieldModel : public TypedNumericFieldModel<qint64> {
#endif
  Q_OBJECT
  QML_ELEMENT

public:
  explicit IntegerFieldModel(QObject *parent = nullptr);

  static QString format(qint64 value);
  // An optional sign and ASCII digits only, within the 64-bit range: spaces,
  // decimal and grouping separators all make the text unreadable.
  static std::optional<qint64> parse(const QString &text);

signals:
  // Every value the field itself writes (typing, commit, stepper); the owner of
  // the value stores it so the two stay bound.
  void valueModified(qint64 value);

protected:
  QString formatted(qint64 value) const override {
    return format(value);
  }
  std::optional<qint64> parsed(const QString &text) const override {
    return parse(text);
  }
  std::optional<qint64> boundFrom(const QVariant &bound) const override;
  std::optional<qint64> fromNumber(double number) const override;
  qint64 raised(qint64 value, qint64 step) const override;
  qint64 lowered(qint64 value, qint64 step) const override;
  void announceModified(qint64 value) override {
    emit valueModified(value);
  }
};
