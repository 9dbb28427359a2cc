#include "engine/Utf8StreamDecoder.h"

#include <QTest>

using Pieces = QList<QByteArray>;

class TestUtf8StreamDecoder : public QObject {
  Q_OBJECT

private slots:
  void noTextIsLost_data() {
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QStringList>("expectedDecoded");
    QTest::addColumn<QString>("expectedAtEnd");

    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("two-byte character split")
        << Pieces{"caf\xC3", "\xA9 ok"} << QStringList{"caf", "\u00E9 ok"} << QString();
    QTest::newRow("four-byte character over three pieces")
        << Pieces{"a\xF0\x9F", "\xA4", "\x97z"}
        << QStringList{"a", "", QString::fromUtf8("\xF0\x9F\xA4\x97z")} << QString();
    QTest::newRow("malformed bytes become replacements")
        << Pieces{"bad \xFF\xFE bytes"}
        << QStringList{"bad " + replacement + replacement + " bytes"} << QString();
    QTest::newRow("a broken sequence does not swallow what follows")
        << Pieces{"x\xC3", "y"} << QStringList{"x", replacement + "y"} << QString();
    QTest::newRow("interrupted character inside one piece")
        << Pieces{"\xE2\x82y"} << QStringList{replacement + replacement + "y"} << QString();
    QTest::newRow("unfinished character at the end")
        << Pieces{"end \xE2\x82"} << QStringList{"end "} << replacement;
  }
  void noTextIsLost() {
    QFETCH(Pieces, pieces);
    QFETCH(QStringList, expectedDecoded);
    QFETCH(QString, expectedAtEnd);
    Utf8StreamDecoder decoder;
    QStringList decoded;
    for (const QByteArray &piece : pieces) {
      decoded << decoder.decodePiece(piece).toString();
    }
    QCOMPARE(decoded, expectedDecoded);
    QCOMPARE(decoder.finish(), expectedAtEnd);
  }
};

QTEST_GUILESS_MAIN(TestUtf8StreamDecoder)
#include "tst_Utf8StreamDecoder.moc"
