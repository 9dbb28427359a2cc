#include "engine/Utf8StreamDecoder.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>

using Pieces = QList<QByteArray>;

namespace {

// Well-formed characters of every length, and the bytes a decoder may trip on:
// runs of three-byte characters sharing their first two bytes (some longer
// than the five a block of them holds) and the edges of that run's range,
// stray continuations, cut and overlong sequences, surrogate halves, code
// points beyond Unicode, a byte order mark and noncharacters.
const QList<QByteArray> fragments{"a",
                                  "plain ascii text ",
                                  "\n",
                                  "\r",
                                  "\xC3\xA9",
                                  "\xE2\x96\x88",
                                  "\xE2\x96\x8E",
                                  "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x8E",
                                  "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2"
                                  "\x96\x88\xE2\x96\x88\xE2\x96\x8B",
                                  "\xE1\x80\x80",
                                  "\xEC\xBF\xBF",
                                  "\xED\x9F\xBF",
                                  "\xE0\xA0\x80",
                                  "\xE2\x96",
                                  "\xE2\x96\xC0",
                                  "\xF0\x9F\xA4\x97",
                                  "\x80",
                                  "\xBF\xBF",
                                  "\xC3",
                                  "\xE2\x82",
                                  "\xF0\x9F\xA4",
                                  "\xC0\xAF",
                                  "\xE0\x80\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xFF",
                                  "\xFE",
                                  "\xEF\xBB\xBF",
                                  "\xEF\xBF\xBE",
                                  "\xEF\xB7\x90",
                                  "\xF0\x9F\xBF\xBF"};

QByteArray randomBytes(QRandomGenerator &random) {
  QByteArray bytes;
  const int count = random.bounded(1, 40);
  for (int index = 0; index < count; ++index) {
    bytes += fragments[random.bounded(int(fragments.size()))];
  }
  return bytes;
}

QString decodedInPieces(const QByteArray &bytes, const QList<qsizetype> &cuts) {
  Utf8StreamDecoder decoder;
  QString text;
  qsizetype start = 0;
  for (const qsizetype cut : cuts) {
    text += decoder.decodePiece(QByteArrayView(bytes).sliced(start, cut - start));
    start = cut;
  }
  text += decoder.decodePiece(QByteArrayView(bytes).sliced(start));
  return text + decoder.finish();
}

// What holdsRareCharacters() tells, found by a plain scan.
bool holdsRareCharacters(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar character) {
    const char16_t code = character.unicode();
    return code == u'\v' || code == u'\f' || code == 0x85 || code == 0x2028 || code == 0x2029 ||
           character.isSurrogate();
  });
}

std::vector<qsizetype> lineBreaksIn(QStringView text) {
  std::vector<qsizetype> breaks;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == u'\n' || text[at] == u'\r') {
      breaks.push_back(at);
    }
  }
  return breaks;
}

} // namespace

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
    QTest::newRow("a byte order mark is dropped only at the start of the stream")
        << Pieces{"\xEF\xBB\xBF"
                  "a",
                  "\xEF\xBB\xBF"
                  "b"}
        << QStringList{"a", QChar(0xFEFF) + QStringLiteral("b")} << QString();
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

  // Long ASCII runs are decoded in blocks and a bar's blocks in runs: characters
  // on either side of a block's edge, a run cut by a read inside a character,
  // and a stream whose last character is cut, come out whole.
  void charactersAroundAsciiBlocks() {
    const QByteArray ascii(37, 'x');
    const QByteArray bytes = ascii + "\xE2\x96\x88" + ascii + "\xF0\x9F\xA4\x97" + ascii;
    QCOMPARE(decodedInPieces(bytes, {}), QString::fromUtf8(bytes));
    QCOMPARE(decodedInPieces(bytes, {38, 39, 80}), QString::fromUtf8(bytes));
    const QByteArray bar = QByteArray("\xE2\x96\x88").repeated(9) + "\xE2\x96\x8E";
    const QByteArray barLine = "Running: 97%|" + bar + "| 77/79\r";
    QCOMPARE(decodedInPieces(barLine, {}), QString::fromUtf8(barLine));
    QCOMPARE(decodedInPieces(barLine, {14, 20, 30}), QString::fromUtf8(barLine));
    QCOMPARE(decodedInPieces(ascii + "\xF0\x9F\xA4", {}),
             QString::fromLatin1(ascii) + QChar(QChar::ReplacementCharacter));
  }

  // A run of characters sharing their first two bytes is checked several
  // characters at once: one that breaks it at any place, by its lead, its second
  // byte, a byte that does not continue it or a cut, decodes as Qt decodes it.
  void runBrokenAtAnyCharacter() {
    const QList<QByteArray> breakers{"\xE3\x96\x88", "\xE2\x97\x88", "\xE2\x96\xC0",
                                     "\xE2\x96\x7F", "\xE2\x96",     "\xE2\x96\xE2\x96\x88"};
    const QByteArray block("\xE2\x96\x88");
    for (const QByteArray &breaker : breakers) {
      for (int before = 0; before <= 11; ++before) {
        const QByteArray bytes = block.repeated(before) + breaker + QByteArray(16, 'x');
        QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QCOMPARE(decodedInPieces(bytes, {}), QString(qt.decode(bytes)));
      }
    }
  }

  // Whatever the bytes, one piece decodes as Qt's decoder decodes it, and every
  // split of them into pieces decodes the same.
  void anyBytesDecodeAsQtDoesForEverySplit() {
    QRandomGenerator random(20261218);
    for (int round = 0; round < 3000; ++round) {
      const QByteArray bytes = randomBytes(random);
      QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      Utf8StreamDecoder whole;
      const QString decoded = whole.decodePiece(bytes).toString();
      if (whole.finish().isEmpty()) {
        QCOMPARE(decoded, QString(qt.decode(bytes)));
      }
      QList<qsizetype> cuts;
      for (qsizetype at = random.bounded(1, 8); at < bytes.size(); at += random.bounded(1, 8)) {
        cuts << at;
      }
      QCOMPARE(decodedInPieces(bytes, cuts), decodedInPieces(bytes, {}));
    }
  }

  // The line breaks a piece holds are told with its text, and whether it holds
  // a rare character: in and between ASCII blocks, after other characters,
  // inside a run that shares its first two bytes, and in text that Qt decodes.
  void lineBreaksAndRareCharactersAreToldForEveryPiece() {
    const QList<QByteArray> lines{"\n",
                                  "\r",
                                  "\r\n",
                                  "INFO:x:Graph pass 1 finished\n",
                                  "\rRunning MIL: 67%|\xE2\x96\x88\xE2\x96\x8B| 53/79\r",
                                  "\v",
                                  "\f",
                                  "\xC2\x85",
                                  "\xE2\x80\xA6\xE2\x80\xA8",
                                  "\xE2\x80\xA9",
                                  "\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6"
                                  "\xE2\x80\xA6\xE2\x80\xA8\xE2\x80\xA6",
                                  "\xE2\x80\xA6\xE2\x80\xAA",
                                  "\xC2\x84\xC2\x86\x0E\x09"};
    QRandomGenerator random(20261219);
    for (int round = 0; round < 1000; ++round) {
      QByteArray bytes;
      for (int part = random.bounded(1, 12); part > 0; --part) {
        bytes +=
            random.bounded(3) == 0 ? randomBytes(random) : lines[random.bounded(int(lines.size()))];
      }
      Utf8StreamDecoder decoder;
      for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype length = std::min(bytes.size() - start, qsizetype(random.bounded(1, 70)));
        const QString text =
            decoder.decodePiece(QByteArrayView(bytes).sliced(start, length)).toString();
        const std::span<const qsizetype> told = decoder.lineBreaks();
        QCOMPARE(std::vector<qsizetype>(told.begin(), told.end()), lineBreaksIn(text));
        QCOMPARE(decoder.holdsRareCharacters(), holdsRareCharacters(text));
        start += length;
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestUtf8StreamDecoder)
#include "tst_Utf8StreamDecoder.moc"
