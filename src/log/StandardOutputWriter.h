#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Copies diagnostic lines to a descriptor (standard output) from a thread of its
// own, so a reader that is slow, stuck or gone never holds up the caller: lines
// queue up to a bound, lines beyond it are dropped and counted (one notice in the
// stream says how many), and a write error ends the copy for good. Lines queue
// as they are given and the thread encodes them to UTF-8: the caller (the
// output reader in a flood) pays only for a copy.
class StandardOutputWriter {
public:
  // Characters (UTF-16 units) waiting to be written, those being written
  // included. A million hold seconds of the fastest converter output, yet stay
  // small beside the log.
  static constexpr qsizetype defaultCapacity = 1024 * 1024;
  // Lines are gathered for up to this long, or this many bytes, and written in
  // one go: waking the thread for every line cost more than the rest of a flood.
  static constexpr std::chrono::milliseconds batchDelay{5};
  static constexpr qsizetype batchCharacters = 64 * 1024;

  explicit StandardOutputWriter(int descriptor, qsizetype capacity = defaultCapacity);
  // Waits for the writer thread: the descriptor must drain or fail by then.
  ~StandardOutputWriter();
  StandardOutputWriter(const StandardOutputWriter &) = delete;
  StandardOutputWriter &operator=(const StandardOutputWriter &) = delete;

  // The copy to standard output every part of the application writes through.
  static StandardOutputWriter &shared();

  // At start, before anything opens a file or socket: ignores SIGPIPE so a gone
  // reader is a write error, and opens each closed descriptor among 0, 1 and 2 on
  // /dev/null so no file or socket takes its number and receives stray output.
  static void guardStandardStreams();

  // Queues the line and a line feed; never waits for the reader.
  void writeLine(QStringView line);

  // While a batch is open, the lines its thread writes are gathered without
  // taking the lock and queued together when it closes: a flood writes
  // hundreds of lines per read of the converter's output. Lines of other
  // threads go out as usual, and other threads may hold batches of their own.
  // Batches may nest; the outermost one queues.
  class Batch {
  public:
    explicit Batch(StandardOutputWriter &writer);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

  private:
    StandardOutputWriter &m_writer;
  };
  // Writes what is queued without waiting for the batch to fill. True once
  // everything queued has been written or given up; false on timeout.
  bool waitUntilWritten(std::chrono::milliseconds timeout);

  bool hasStopped() const;
  qint64 droppedLineCount() const;

  static QByteArray droppedNotice(qint64 count);

private:
  void enqueue(QStringView line);
  bool enqueueLocked(QStringView text, QStringView after = {});
  void enqueueBatch(const QString &batch, const std::vector<qsizetype> &lineEnds);
  void run();
  bool batchIsDue() const;
  bool writeAll(const QByteArray &bytes) const;
  void takeDroppedNotice();

  const int m_descriptor;
  const qsizetype m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_drained;
  QString m_pending;
  qsizetype m_inFlight = 0;
  qint64 m_droppedSinceNotice = 0;
  qint64 m_droppedTotal = 0;
  bool m_stopped = false;
  bool m_closing = false;
  // Callers waiting for the queue to drain: no batching while there are any.
  int m_drainWaiters = 0;
  std::thread m_thread;
};
