#include "log/ChunkedQueue.h"

#include <QTest>
#include <deque>

namespace {

// Large enough that a chunk holds only a few, so short sequences cross chunks.
struct Wide {
  int value;
  char padding[256 * 1024 - sizeof(int)];
};
static_assert(ChunkedQueue<Wide>::valuesPerChunk == 8);

Wide wide(int value) {
  Wide result{};
  result.value = value;
  return result;
}

void verifySame(const ChunkedQueue<Wide> &queue, const std::deque<int> &expected) {
  QCOMPARE(queue.size(), qsizetype(expected.size()));
  QCOMPARE(queue.empty(), expected.empty());
  for (qsizetype index = 0; index < queue.size(); ++index) {
    QCOMPARE(queue[index].value, expected[std::size_t(index)]);
  }
}

} // namespace

class ChunkedQueueTest : public QObject {
  Q_OBJECT

private slots:
  // Pushes, pops at both ends and clears in an order that lands on every chunk
  // boundary; the queue holds what a deque does after each step.
  void holdsWhatADequeHolds() {
    ChunkedQueue<Wide> queue;
    std::deque<int> expected;
    int next = 0;
    const auto push = [&](int count) {
      for (int index = 0; index < count; ++index) {
        queue.push_back(wide(next));
        expected.push_back(next++);
      }
    };
    push(8); // exactly one chunk
    verifySame(queue, expected);
    queue.pop_back(); // back into the full chunk
    expected.pop_back();
    push(2); // a second chunk
    queue.pop_back();
    expected.pop_back();
    queue.pop_back(); // the second chunk empty again, still in place
    expected.pop_back();
    push(3);
    verifySame(queue, expected);
    queue.pop_front(8); // the whole first chunk leaves
    expected.erase(expected.begin(), expected.begin() + 8);
    verifySame(queue, expected);
    push(20);
    queue.pop_front(13);
    expected.erase(expected.begin(), expected.begin() + 13);
    verifySame(queue, expected);
    QCOMPARE(queue.front().value, expected.front());
    QCOMPARE(queue.back().value, expected.back());
    queue.pop_front(queue.size()); // empty, then used again
    expected.clear();
    verifySame(queue, expected);
    push(11);
    verifySame(queue, expected);
    queue.clear();
    expected.clear();
    verifySame(queue, expected);
    push(9);
    verifySame(queue, expected);
  }
};

QTEST_GUILESS_MAIN(ChunkedQueueTest)
#include "tst_ChunkedQueue.moc"
