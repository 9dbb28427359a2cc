#include "log/LogPieces.h"

#include <QTest>

namespace {

constexpr qsizetype block = LogPieces::blockCapacity;

// A line of its own length in characters, told apart by its first letter.
QString line(QChar first, qsizetype length) {
  return QString(first) + QString(length - 1, QLatin1Char('.'));
}

void verifyHolds(const LogPieces &pieces, const QStringList &texts) {
  QCOMPARE(pieces.size(), texts.size());
  qsizetype characters = 0;
  for (qsizetype index = 0; index < texts.size(); ++index) {
    QCOMPARE(pieces.text(index), texts.at(index));
    characters += texts.at(index).size() + 1;
  }
  QCOMPARE(pieces.characterCount(), characters);
}

} // namespace

class LogPiecesTest : public QObject {
  Q_OBJECT

private slots:
  // Lines that fill blocks unevenly, one longer than a block, keep their text
  // and level; dropping the oldest frees the blocks they alone used.
  void keepsLinesAcrossBlocks() {
    LogPieces pieces;
    const QStringList texts{line('a', block / 2), line('b', block / 2 - 1),
                            line('c', 10),        line('d', 2 * block),
                            line('e', 1),         QString()};
    for (qsizetype index = 0; index < texts.size(); ++index) {
      pieces.append(texts.at(index), LogLevel(index % 5));
    }
    verifyHolds(pieces, texts);
    QCOMPARE(pieces.level(3), LogLevel::error);
    QCOMPARE(pieces.blockCount(), 4);

    pieces.dropFirst(3);
    verifyHolds(pieces, texts.mid(3));
    QCOMPARE(pieces.level(0), LogLevel::error);
    QCOMPARE(pieces.blockCount(), 2);

    pieces.dropFirst(3);
    verifyHolds(pieces, {});
    QCOMPARE(pieces.blockCount(), 0);
  }

  // A redraw is written over the last line; one that no longer fits its block
  // moves to a new block, leaving the earlier lines as they were, and a line
  // alone in its block grows the block rather than leaving it empty.
  void replacesTheLastLine() {
    LogPieces pieces;
    pieces.append(line('a', block - 20), LogLevel::plain);
    pieces.append(line('b', 10), LogLevel::progress);
    pieces.replaceLast(line('c', 20), LogLevel::progress);
    verifyHolds(pieces, {line('a', block - 20), line('c', 20)});
    QCOMPARE(pieces.blockCount(), 1);

    pieces.replaceLast(line('d', 21), LogLevel::progress);
    verifyHolds(pieces, {line('a', block - 20), line('d', 21)});
    QCOMPARE(pieces.blockCount(), 2);

    pieces.replaceLast(line('e', 3 * block), LogLevel::progress);
    pieces.replaceLast(QString(), LogLevel::progress);
    verifyHolds(pieces, {line('a', block - 20), QString()});
    QCOMPARE(pieces.blockCount(), 2);
    QCOMPARE(pieces.level(1), LogLevel::progress);
  }

  void startsAgainAfterClearing() {
    LogPieces pieces;
    for (int round = 0; round < 3; ++round) {
      for (int index = 0; index < 3; ++index) {
        pieces.append(line(QLatin1Char('a' + index), block / 2 + 1), LogLevel::info);
      }
      verifyHolds(pieces,
                  {line('a', block / 2 + 1), line('b', block / 2 + 1), line('c', block / 2 + 1)});
      pieces.clear();
      verifyHolds(pieces, {});
      QCOMPARE(pieces.blockCount(), 0);
    }
  }
};

QTEST_APPLESS_MAIN(LogPiecesTest)
#include "tst_LogPieces.moc"
