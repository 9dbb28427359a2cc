#include "engine/CharacterSearch.h"

#include <QTest>

// The search compares blocks of characters and places a hit from the
// comparison's bits; a hit must be found wherever it stands against the blocks.
class TestCharacterSearch : public QObject {
  Q_OBJECT

private slots:
  void findsTheFirstHitWhereverItStands() {
    for (qsizetype size = 0; size <= 50; ++size) {
      for (qsizetype hit = -1; hit < size; ++hit) {
        QString text(size, u'x');
        if (hit >= 0) {
          text[hit] = u'\r';
          // A later hit of the other character must not be taken first.
          for (qsizetype later = hit + 1; later < size; later += 5) {
            text[later] = later % 2 ? u'\n' : u'\r';
          }
        }
        for (const qsizetype from : {qsizetype(0), qsizetype(1), qsizetype(17)}) {
          if (from > size) {
            continue;
          }
          const qsizetype expected = [&] {
            for (qsizetype at = from; at < size; ++at) {
              if (text[at] == u'\n' || text[at] == u'\r') {
                return at;
              }
            }
            return size;
          }();
          const qsizetype found = indexOfAny<u'\n', u'\r'>(text, from);
          if (found != expected) {
            qWarning() << "size" << size << "hit" << hit << "from" << from;
          }
          QCOMPARE(found, expected);
        }
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestCharacterSearch)
#include "tst_CharacterSearch.moc"
