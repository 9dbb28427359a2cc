/*
 * Checks two models behind number fields, one for doubles and one for 64-bit integers: how text
 * becomes a number and back, and how typing, committing and stepping change value and text
 * together. Text set through setText moves the value without regard to the bounds; commit applies
 * both bounds, and a step only the one it moves towards. The table-driven tests take their rows
 * from the method of the same name ending in _data, with an empty optional for a bound that is not
 * set. Decimal text depends on the default locale, which the tests change and cleanup puts back.
 */
#include "controls/DecimalFieldModel.h"
#include "controls/IntegerFieldModel.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <limits>
#include <optional>

using OptionalDouble = std::optional<double>;
using OptionalInteger = std::optional<qint64>;

namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();
constexpr qint64 smallest = std::numeric_limits<qint64>::min();

// An empty optional becomes an invalid QVariant, which the bound setters take as no bound. Zero
// stays a real bound, because the test is for presence, not for the number.
QVariant bound(OptionalDouble number) {
  return number ? QVariant(*number) : QVariant();
}
QVariant bound(OptionalInteger number) {
  return number ? QVariant(*number) : QVariant();
}

} // namespace

// Tests that need a field build their own, so no value, text or bound passes from one to the next.
// The default locale is the one thing they share.
class NumericFieldsTest : public QObject {
  Q_OBJECT

private slots:
  // QTest calls this after each test function and each data row, also when a failed check left the
  // test early, so a German row cannot change how the next one reads its text.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void decimalFormat_data();
  void decimalFormat();
  void decimalParse_data();
  void decimalParse();
  void integerParse_data();
  void integerParse();

  void typingFollowsTextWithoutBounds();
  void typedTextThatKeepsTheValueStaysAsTyped();
  void typingMoreThanTwoDigitsRoundsTextAndValueAtOnce();
  void typingLeadingZerosRewritesTheText();
  void unreadableTextChangesNothing();
  void ownerValueIsShownAtOnce();

  void decimalCommit_data();
  void decimalCommit();
  void integerCommit_data();
  void integerCommit();
  void commitWritesEvenAnUnchangedValue();

  void integerStepper_data();
  void integerStepper();
  void decimalStepperWithoutBounds();
  void numbersFromQmlSaturateAndNullMeansNoBound();
};

void NumericFieldsTest::decimalFormat_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  const QLocale english(QLocale::English);
  const QLocale german(QLocale::German);
  QTest::newRow("whole number has no fraction") << english << 1.0 << "1";
  QTest::newRow("half, English separator") << english << 0.5 << "0.5";
  QTest::newRow("half, German separator") << german << 0.5 << "0,5";
  QTest::newRow("no grouping, English") << english << 2000.5 << "2000.5";
  QTest::newRow("no grouping, German") << german << 2000.5 << "2000,5";
  QTest::newRow("at most two digits") << english << 0.3333 << "0.33";
  QTest::newRow("rounded up") << english << 1.257 << "1.26";
  QTest::newRow("negative") << english << -2.5 << "-2.5";
  // Rounding -0.001 to two digits leaves only zeros, and the minus sign has to go with the lost
  // digits.
  QTest::newRow("tiny negative is zero, not -0") << english << -0.001 << "0";
  QTest::newRow("not a number") << english << std::numeric_limits<double>::quiet_NaN() << "";
  QTest::newRow("infinity") << english << std::numeric_limits<double>::infinity() << "";
}

// format takes no locale, so the row's locale reaches it through the default one.
void NumericFieldsTest::decimalFormat() {
  QFETCH(QLocale, locale);
  QFETCH(double, value);
  QFETCH(QString, text);
  QLocale::setDefault(locale);
  QCOMPARE(DecimalFieldModel::format(value), text);
}

void NumericFieldsTest::decimalParse_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("text");
  QTest::addColumn<OptionalDouble>("number");
  const QLocale english(QLocale::English);
  const QLocale german(QLocale::German);
  QTest::newRow("English decimal") << english << "1.5" << OptionalDouble(1.5);
  QTest::newRow("German decimal") << german << "1,5" << OptionalDouble(1.5);
  QTest::newRow("trailing zero") << english << "5.0" << OptionalDouble(5.0);
  // parse keeps all the digits; rounding to two happens later, when the text is set on a field.
  QTest::newRow("more digits than shown") << english << "1.257" << OptionalDouble(1.257);
  QTest::newRow("negative") << english << "-0.25" << OptionalDouble(-0.25);
  // Grouping is refused, not skipped. The text "1,000" could mean one thousand or, to a German
  // reader, one, so a guess could be wrong by a factor of a thousand.
  QTest::newRow("English grouping") << english << "1,000" << OptionalDouble();
  QTest::newRow("German grouping") << german << "1.000" << OptionalDouble();
  QTest::newRow("letters") << english << "abc" << OptionalDouble();
  QTest::newRow("empty") << english << "" << OptionalDouble();
  // Both words name values a double can hold, but a field accepts finite numbers only.
  QTest::newRow("infinity") << english << "inf" << OptionalDouble();
  QTest::newRow("not a number") << english << "nan" << OptionalDouble();
}

void NumericFieldsTest::decimalParse() {
  QFETCH(QLocale, locale);
  QFETCH(QString, text);
  QFETCH(OptionalDouble, number);
  QLocale::setDefault(locale);
  QCOMPARE(DecimalFieldModel::parse(text), number);
}

void NumericFieldsTest::integerParse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<OptionalInteger>("number");
  QTest::newRow("plain") << "42" << OptionalInteger(42);
  QTest::newRow("plus sign") << "+42" << OptionalInteger(42);
  QTest::newRow("minus sign") << "-42" << OptionalInteger(-42);
  QTest::newRow("leading zeros") << "007" << OptionalInteger(7);
  QTest::newRow("largest") << "9223372036854775807" << OptionalInteger(largest);
  // The smallest number has a magnitude one above the largest, so reading the digits as a positive
  // qint64 and negating afterwards would fail here.
  QTest::newRow("smallest") << "-9223372036854775808" << OptionalInteger(smallest);
  // One above the largest gives no number at all. Text out of range is not saturated, unlike a
  // double passed to setNumberValue.
  QTest::newRow("above the range") << "9223372036854775808" << OptionalInteger();
  // Qt's own string conversions ignore surrounding white space, so this row and the next need a
  // stricter check than those give.
  QTest::newRow("leading space") << " 12" << OptionalInteger();
  QTest::newRow("trailing line feed") << "12\n" << OptionalInteger();
  QTest::newRow("decimal separator") << "12.0" << OptionalInteger();
  QTest::newRow("grouping separator") << "1,000" << OptionalInteger();
  QTest::newRow("sign alone") << "-" << OptionalInteger();
  QTest::newRow("empty") << "" << OptionalInteger();
  QTest::newRow("letters") << "abc" << OptionalInteger();
  // These characters are digits to Unicode, but only 0 to 9 count here.
  QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << OptionalInteger();
}

void NumericFieldsTest::integerParse() {
  QFETCH(QString, text);
  QFETCH(OptionalInteger, number);
  QCOMPARE(IntegerFieldModel::parse(text), number);
}

void NumericFieldsTest::typingFollowsTextWithoutBounds() {
  IntegerFieldModel field;
  // The maximum of 100 must not touch the 250 while it is being typed. With a minimum of 128,
  // clamping at each key would turn the 5 that begins 512 into 128.
  field.setMaxValue(100);
  QSignalSpy modified(&field, &IntegerFieldModel::valueModified);
  field.setText(QStringLiteral("250"));
  QCOMPARE(field.value(), 250);
  QCOMPARE(field.text(), QStringLiteral("250"));
  QCOMPARE(modified.size(), 1);
  QCOMPARE(modified.first().first().toLongLong(), 250);
}

void NumericFieldsTest::typedTextThatKeepsTheValueStaysAsTyped() {
  QLocale::setDefault(QLocale(QLocale::English));
  DecimalFieldModel field;
  field.setValue(5);
  // Watched only from here on, so setting the 5 does not count. "5.0" reads as the same number, so
  // neither typing nor commit may signal a change or shorten the text to "5".
  QSignalSpy changed(&field, &DecimalFieldModel::valueChanged);
  field.setText(QStringLiteral("5.0"));
  field.commit();
  QCOMPARE(field.text(), QStringLiteral("5.0"));
  QCOMPARE(field.value(), 5.0);
  QCOMPARE(changed.size(), 0);
}

void NumericFieldsTest::typingMoreThanTwoDigitsRoundsTextAndValueAtOnce() {
  QLocale::setDefault(QLocale(QLocale::English));
  DecimalFieldModel field;
  QSignalSpy modified(&field, &DecimalFieldModel::valueModified);
  field.setText(QStringLiteral("1.257"));
  QCOMPARE(field.text(), QStringLiteral("1.26"));
  QCOMPARE(field.value(), 1.26);
  // The owner must end up with the rounded number, not the typed one.
  QVERIFY(!modified.isEmpty());
  // The last signal is the one that counts: an earlier one may still carry the number as typed.
  QCOMPARE(modified.last().first().toDouble(), 1.26);
}

void NumericFieldsTest::typingLeadingZerosRewritesTheText() {
  IntegerFieldModel field;
  // Starting at 3 makes the typed text change the value, unlike the "5.0" typed over a 5 above.
  field.setValue(3);
  field.setText(QStringLiteral("007"));
  QCOMPARE(field.value(), 7);
  QCOMPARE(field.text(), QStringLiteral("7"));
}

// The text stays visible as typed, even after commit, while the value remains 64. Such a commit
// sends no valueModified, though one with readable text does so even for an unchanged value.
void NumericFieldsTest::unreadableTextChangesNothing() {
  IntegerFieldModel field;
  field.setValue(64);
  QSignalSpy modified(&field, &IntegerFieldModel::valueModified);
  for (const QString &text : {QStringLiteral(" 12"), QStringLiteral("12.0"),
                              QStringLiteral("1,000"), QStringLiteral("abc")}) {
    field.setText(text);
    field.commit();
    QCOMPARE(field.value(), 64);
    QCOMPARE(field.text(), text);
  }
  QCOMPARE(modified.size(), 0);
}

void NumericFieldsTest::ownerValueIsShownAtOnce() {
  QLocale::setDefault(QLocale(QLocale::German));
  DecimalFieldModel field;
  field.setText(QStringLiteral("abc"));
  // A value from the owner replaces whatever text is there, even text that could not be read.
  field.setValue(0.75);
  QCOMPARE(field.text(), QStringLiteral("0,75"));
}

void NumericFieldsTest::decimalCommit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<OptionalDouble>("minValue");
  QTest::addColumn<OptionalDouble>("maxValue");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("shown");
  const OptionalDouble none;
  QTest::newRow("within bounds") << "0.5" << OptionalDouble(0) << OptionalDouble(1) << 0.5 << "0.5";
  QTest::newRow("above max") << "250" << none << OptionalDouble(100) << 100.0 << "100";
  QTest::newRow("below min") << "-3" << OptionalDouble(0) << none << 0.0 << "0";
  // An exponent is accepted as input, but the committed text is written out in plain digits.
  QTest::newRow("no bounds") << "-1e3" << none << none << -1000.0 << "-1000";
  // With min 5 above max 2, the maximum is tested first and ends the matter: 9 is above 2 and
  // becomes 2, not raised to 5 afterwards. Numbers not above 2, such as 1 and 2 itself, then fall
  // below 5 and become 5. std::clamp cannot stand in for this, since its result is undefined when
  // the bounds are crossed.
  QTest::newRow("crossed bounds, above max")
      << "9" << OptionalDouble(5) << OptionalDouble(2) << 2.0 << "2";
  QTest::newRow("crossed bounds, below min")
      << "1" << OptionalDouble(5) << OptionalDouble(2) << 5.0 << "5";
  QTest::newRow("crossed bounds, at max is below min")
      << "2" << OptionalDouble(5) << OptionalDouble(2) << 5.0 << "5";
}

void NumericFieldsTest::decimalCommit() {
  QFETCH(QString, text);
  QFETCH(OptionalDouble, minValue);
  QFETCH(OptionalDouble, maxValue);
  QFETCH(double, value);
  QFETCH(QString, shown);
  QLocale::setDefault(QLocale(QLocale::English));
  DecimalFieldModel field;
  // No row expects 42, so a commit that did nothing could not pass.
  field.setValue(42);
  field.setMinValue(bound(minValue));
  field.setMaxValue(bound(maxValue));
  field.setText(text);
  field.commit();
  QCOMPARE(field.value(), value);
  QCOMPARE(field.text(), shown);
}

void NumericFieldsTest::integerCommit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<OptionalInteger>("minValue");
  QTest::addColumn<OptionalInteger>("maxValue");
  QTest::addColumn<qint64>("value");
  const OptionalInteger none;
  QTest::newRow("within bounds") << "512" << OptionalInteger(128) << none << qint64(512);
  QTest::newRow("below min") << "64" << OptionalInteger(128) << none << qint64(128);
  QTest::newRow("above max") << "+900" << none << OptionalInteger(800) << qint64(800);
  QTest::newRow("crossed bounds, above max")
      << "9" << OptionalInteger(5) << OptionalInteger(2) << qint64(2);
  QTest::newRow("crossed bounds, below min")
      << "1" << OptionalInteger(5) << OptionalInteger(2) << qint64(5);
  // Reading the 12 and dropping the rest would give 128 after clamping; the 300 shows that the
  // text was refused whole.
  QTest::newRow("unreadable keeps value") << "12.0" << OptionalInteger(128) << none << qint64(300);
}

void NumericFieldsTest::integerCommit() {
  QFETCH(QString, text);
  QFETCH(OptionalInteger, minValue);
  QFETCH(OptionalInteger, maxValue);
  QFETCH(qint64, value);
  IntegerFieldModel field;
  field.setValue(300);
  field.setMinValue(bound(minValue));
  field.setMaxValue(bound(maxValue));
  field.setText(text);
  field.commit();
  QCOMPARE(field.value(), value);
}

void NumericFieldsTest::commitWritesEvenAnUnchangedValue() {
  IntegerFieldModel field;
  field.setValue(256);
  QSignalSpy modified(&field, &IntegerFieldModel::valueModified);
  // Nothing was typed and the spy started after setValue, so the single signal comes from commit
  // alone.
  field.commit();
  QCOMPARE(modified.size(), 1);
  QCOMPARE(modified.first().first().toLongLong(), 256);
}

void NumericFieldsTest::integerStepper_data() {
  QTest::addColumn<qint64>("start");
  QTest::addColumn<qint64>("step");
  QTest::addColumn<OptionalInteger>("minValue");
  QTest::addColumn<OptionalInteger>("maxValue");
  QTest::addColumn<bool>("up");
  QTest::addColumn<qint64>("value");
  const OptionalInteger none;
  // 150 - 64 is 86, which is below the minimum, so the step ends at 128.
  QTest::newRow("down stops at min")
      << qint64(150) << qint64(64) << OptionalInteger(128) << none << false << qint64(128);
  QTest::newRow("down stays at min")
      << qint64(128) << qint64(64) << OptionalInteger(128) << none << false << qint64(128);
  // 0 + 64 stays at 64 although the minimum is 128. Clamping to both bounds would jump to 128,
  // twice the step.
  QTest::newRow("up ignores min") << qint64(0) << qint64(64) << OptionalInteger(128) << none << true
                                  << qint64(64);
  QTest::newRow("up stops at max")
      << qint64(90) << qint64(64) << none << OptionalInteger(100) << true << qint64(100);
  // 500 - 64 is 436, still above the maximum of 100; a step down does not pull it to 100.
  QTest::newRow("down ignores max")
      << qint64(500) << qint64(64) << none << OptionalInteger(100) << false << qint64(436);
  QTest::newRow("up without bounds")
      << qint64(-10) << qint64(64) << none << none << true << qint64(54);
  QTest::newRow("down without bounds")
      << qint64(10) << qint64(64) << none << none << false << qint64(-54);
  // The plain sum would overflow qint64, which is undefined for signed integers, so the range has
  // to be checked before adding.
  QTest::newRow("up saturates") << largest - 1 << qint64(64) << none << none << true << largest;
  QTest::newRow("down saturates") << smallest + 1 << qint64(64) << none << none << false
                                  << smallest;
  // Stepping down by -1 moves up, so the end at which to stop follows from the sign of the step as
  // well as from the direction.
  QTest::newRow("negative step down saturates up")
      << largest << qint64(-1) << none << none << false << largest;
}

void NumericFieldsTest::integerStepper() {
  QFETCH(qint64, start);
  QFETCH(qint64, step);
  QFETCH(OptionalInteger, minValue);
  QFETCH(OptionalInteger, maxValue);
  QFETCH(bool, up);
  QFETCH(qint64, value);
  IntegerFieldModel field;
  field.setValue(start);
  field.setStep(step);
  // Each row sets its bounds after the start value, which may lie outside them: 0 with a minimum
  // of 128 must still be 0 when the step begins.
  field.setMinValue(bound(minValue));
  field.setMaxValue(bound(maxValue));
  up ? field.increment() : field.decrement();
  QCOMPARE(field.value(), value);
  QCOMPARE(field.text(), QString::number(value));
}

void NumericFieldsTest::decimalStepperWithoutBounds() {
  QLocale::setDefault(QLocale(QLocale::English));
  DecimalFieldModel field;
  field.setValue(1);
  field.setStep(0.25);
  field.decrement();
  field.decrement();
  field.decrement();
  field.decrement();
  field.decrement();
  // Five steps of 0.25 down from 1 pass through zero to -0.25. Without a minimum, zero is no stop.
  QCOMPARE(field.value(), -0.25);
  QCOMPARE(field.text(), QStringLiteral("-0.25"));
  // From -0.25 the first step reaches 0, within the maximum; the second would reach 0.25 and is
  // held at 0.1.
  field.setMaxValue(0.1);
  field.increment();
  QCOMPARE(field.value(), 0.0);
  field.increment();
  QCOMPARE(field.value(), 0.1);
}

void NumericFieldsTest::numbersFromQmlSaturateAndNullMeansNoBound() {
  IntegerFieldModel field;
  // Far beyond qint64, where a plain cast from double is undefined; the value stops at the largest
  // integer.
  field.setNumberValue(1e30);
  QCOMPARE(field.value(), largest);
  QCOMPARE(field.text(), QStringLiteral("9223372036854775807"));
  // Rounded to the nearest integer; cutting off the fraction would give -2.
  field.setNumberValue(-2.6);
  QCOMPARE(field.value(), -3);
  // Not a number has no nearest integer, so the earlier -3 stays.
  field.setNumberValue(std::numeric_limits<double>::quiet_NaN());
  QCOMPARE(field.value(), -3);
  field.setNumberStep(64.0);
  QCOMPARE(field.step(), 64);

  field.setMinValue(128.0); // QML numbers arrive as doubles
  QCOMPARE(field.minValue(), QVariant(qint64(128)));
  field.setMaxValue(1e30);
  QCOMPARE(field.maxValue(), QVariant(largest));
  // A variant holding a null pointer is itself valid, so the setter must recognise it and store an
  // invalid one. The bound of 128 set before shows that null clears a bound.
  field.setMinValue(QVariant::fromValue(nullptr));
  QVERIFY(!field.minValue().isValid());

  DecimalFieldModel decimal;
  decimal.setMaxValue(QVariant::fromValue(nullptr));
  QVERIFY(!decimal.maxValue().isValid());
  decimal.setMaxValue(2);
  QCOMPARE(decimal.maxValue().toDouble(), 2.0);
  // An invalid variant clears a bound just as null does, here the 2 set before.
  decimal.setMaxValue(QVariant());
  QVERIFY(!decimal.maxValue().isValid());
}

// The models need no window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(NumericFieldsTest)

#include "tst_NumericFields.moc"
