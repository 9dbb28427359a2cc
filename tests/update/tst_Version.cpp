/*
 * Feeds version texts to the parser and checks the resulting list of 64-bit numbers, the order of
 * two versions under all six comparison operators, and their form in a data stream. Qt Test runs
 * each function ending in _data first, then calls the function of the same name once for every row
 * it added. Parsing keeps as many components as the text yields, whereas comparing looks at the
 * first three and takes missing ones as zero. An empty list is therefore a valid version, equal to
 * 0.0.0.
 */
#include "update/Version.h"

#include <QDataStream>
#include <QTest>
#include <limits>

using Components = QList<qint64>;

class TestVersion : public QObject {
  Q_OBJECT

private slots:
  void parsesDottedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Components>("components");
    QTest::addColumn<QString>("description");

    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    QTest::newRow("three numbers") << "1.6.1" << Components{1, 6, 1} << "1.6.1";
    QTest::newRow("four numbers kept") << "1.2.3.4" << Components{1, 2, 3, 4} << "1.2.3.4";
    // The pieces are "2", "0" and "0-beta". The last is not a whole number, so all of it goes, its
    // leading 0 included.
    QTest::newRow("suffix drops its piece") << "2.0.0-beta" << Components{2, 0} << "2.0";
    QTest::newRow("empty pieces skipped") << ".1..2." << Components{1, 2} << "1.2";
    QTest::newRow("trailing line break") << "1.7.1\n" << Components{1, 7, 1} << "1.7.1";
    QTest::newRow("white space around") << " \t\r\n1.2\r\n " << Components{1, 2} << "1.2";
    // Only the ends of the whole text are trimmed. The piece " 2" is dropped and 3 moves up into
    // the second place.
    QTest::newRow("space inside drops its piece") << "1. 2.3" << Components{1, 3} << "1.3";
    QTest::newRow("signs") << "+3.-1" << Components{3, -1} << "3.-1";
    QTest::newRow("sign alone") << "+.-.1" << Components{1} << "1";
    QTest::newRow("leading zeros") << "010.0" << Components{10, 0} << "10.0";
    // Only plain decimal digits with an optional sign count, so 4 is left and becomes the first
    // component.
    QTest::newRow("hex and exponent") << "0x10.1e3.4" << Components{4} << "4";
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0661.2") << Components{2} << "2";
    // An oversized piece is not skipped like an unreadable one: it empties the whole list, even
    // the 1 that could be read.
    QTest::newRow("beyond 64 bits unreadable") << "99999999999999999999.1" << Components{} << "";
    QTest::newRow("later piece beyond 64 bits") << "1.2.99999999999999999999" << Components{} << "";
    QTest::newRow("64-bit limits")
        << "9223372036854775807.-9223372036854775808" << Components{largest, smallest}
        << "9223372036854775807.-9223372036854775808";
    QTest::newRow("one past the limit") << "9223372036854775808" << Components{} << "";
    QTest::newRow("empty text") << "" << Components{} << "";
    QTest::newRow("no number at all") << "latest" << Components{} << "";
  }

  void parsesDottedText() {
    QFETCH(QString, text);
    QFETCH(Components, components);
    QFETCH(QString, description);

    const Version version = Version::parse(text);
    QCOMPARE(version.components, components);
    QCOMPARE(version.description(), description);
    // The description is the encoded form: reading it back restores every component.
    QCOMPARE(Version::fromString(version.toString()).components, components);
  }

  void comparesMajorMinorPatch_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order"); // sign of left <=> right

    // The list {1, 6} is compared as 1, 6, 0.
    QTest::newRow("missing patch is zero") << "1.6"
                                           << "1.6.0" << 0;
    // As numbers 10 is above 9; compared as texts, "10" would sort below "9".
    QTest::newRow("numbers not texts") << "1.10.0"
                                       << "1.9.9" << 1;
    QTest::newRow("suffix ignored") << "2.0.0-beta"
                                    << "2.0" << 0;
    QTest::newRow("fourth ignored") << "1.2.3.4"
                                    << "1.2.3" << 0;
    // The third components, 3 and 4, settle it before the 9 could matter.
    QTest::newRow("fourth cannot outweigh patch") << "1.2.3.9"
                                                  << "1.2.4" << -1;
    QTest::newRow("major decides") << "2"
                                   << "1.99.99" << 1;
    QTest::newRow("minor decides") << "1.6.1"
                                   << "1.7" << -1;
    QTest::newRow("line break keeps patch") << "1.7.1\n"
                                            << "1.7" << 1;
    // The oversized patch makes the left list empty, so this compares 0.0.0 with 1.7.0.
    QTest::newRow("oversized patch not newer") << "1.7.99999999999999999999"
                                               << "1.7" << -1;
    // The missing minor on the right counts as 0, which is above -1.
    QTest::newRow("negative component") << "1.-1"
                                        << "1" << -1;
    QTest::newRow("empty is zero") << ""
                                   << "0.0.0" << 0;
    QTest::newRow("empty below anything published") << ""
                                                    << "0.0.1" << -1;
  }

  void comparesMajorMinorPatch() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);

    const Version a = Version::parse(left);
    const Version b = Version::parse(right);
    // One expected sign drives every operator, so an operator that disagrees with the others fails
    // on some row.
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a != b, order != 0);
    QCOMPARE(a < b, order < 0);
    QCOMPARE(a > b, order > 0);
    QCOMPARE(a <= b, order <= 0);
    QCOMPARE(a >= b, order >= 0);
    // The same relation seen from the other side.
    QCOMPARE(b<a, order> 0);
    QCOMPARE(b == a, order == 0);
  }

  void streamsAsOneText() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << "1.2.3.4"_version << Version{};

    // Reading the same bytes as plain strings pins the stream format: one QString for each
    // version, an empty one for a version without components.
    QDataStream asText(bytes);
    QString first, second;
    asText >> first >> second;
    QCOMPARE(first, QStringLiteral("1.2.3.4"));
    QCOMPARE(second, QString());

    QDataStream in(bytes);
    // Starting from 7 shows that reading an empty version clears what the target held before.
    Version restored, empty{Components{7}};
    in >> restored >> empty;
    QCOMPARE(restored.components, (Components{1, 2, 3, 4}));
    QCOMPARE(empty.components, Components{});
  }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_Version.moc"
