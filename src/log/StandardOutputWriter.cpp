#include "log/StandardOutputWriter.h"

#include "log/ByteAppend.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

bool isClosed(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

void openOnDevNull(int descriptor) {
  const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != descriptor) {
    ::dup2(opened, descriptor);
    ::close(opened);
  }
}

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting.
bool waitUntilWritable(int descriptor) {
  pollfd watched{descriptor, POLLOUT, 0};
  return ::poll(&watched, 1, -1) >= 0 || errno == EINTR;
}

// The lines of this thread's open batch, and where each ends; kept from one
// batch to the next so a flood's batches reuse their memory.
struct ThreadBatch {
  const StandardOutputWriter *writer = nullptr;
  int depth = 0;
  QString text;
  std::vector<qsizetype> lineEnds;
};
thread_local ThreadBatch openBatch;

} // namespace

StandardOutputWriter::StandardOutputWriter(int descriptor, qsizetype capacity)
    : m_descriptor(descriptor), m_capacity(capacity), m_thread([this] { run(); }) {}

StandardOutputWriter::~StandardOutputWriter() {
  {
    const std::lock_guard lock(m_mutex);
    m_closing = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

StandardOutputWriter &StandardOutputWriter::shared() {
  // Never destroyed: its thread may sit in a write to a reader that never reads,
  // and the process must still be able to exit. The last batch still goes out,
  // unless the reader holds it up.
  static auto *writer = [] {
    auto *created = new StandardOutputWriter(STDOUT_FILENO);
    std::atexit([] { shared().waitUntilWritten(std::chrono::milliseconds(500)); });
    return created;
  }();
  return *writer;
}

void StandardOutputWriter::guardStandardStreams() {
  std::signal(SIGPIPE, SIG_IGN);
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isClosed(descriptor)) {
      openOnDevNull(descriptor);
    }
  }
}

void StandardOutputWriter::writeLine(QStringView line) {
  if (openBatch.writer == this) {
    appendGrowing(openBatch.text, line, u"\n");
    openBatch.lineEnds.push_back(openBatch.text.size());
    return;
  }
  enqueue(line);
}

StandardOutputWriter::Batch::Batch(StandardOutputWriter &writer) : m_writer(writer) {
  if (openBatch.depth++ == 0) {
    openBatch.writer = &m_writer;
  }
}

StandardOutputWriter::Batch::~Batch() {
  if (--openBatch.depth == 0) {
    openBatch.writer = nullptr;
    m_writer.enqueueBatch(openBatch.text, openBatch.lineEnds);
    // Both keep their memory for the next batch.
    openBatch.text.resize(0);
    openBatch.lineEnds.clear();
  }
}

void StandardOutputWriter::enqueue(QStringView line) {
  bool wake = false;
  {
    const std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_pending.isEmpty();
    wake = enqueueLocked(line, u"\n") && (wasEmpty || batchIsDue());
  }
  if (wake) {
    m_wake.notify_one();
  }
}

// Each line of the batch is queued or dropped as if it had been written alone.
void StandardOutputWriter::enqueueBatch(const QString &batch,
                                        const std::vector<qsizetype> &lineEnds) {
  if (lineEnds.empty()) {
    return;
  }
  bool wake = false;
  {
    const std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_pending.isEmpty();
    const qsizetype queued = m_pending.size() + m_inFlight;
    bool queuedAny = false;
    if (!m_stopped && queued + batch.size() <= m_capacity) {
      queuedAny = enqueueLocked(batch);
    } else {
      qsizetype start = 0;
      for (const qsizetype end : lineEnds) {
        queuedAny = enqueueLocked(QStringView(batch).sliced(start, end - start)) || queuedAny;
        start = end;
      }
    }
    wake = queuedAny && (wasEmpty || batchIsDue());
  }
  if (wake) {
    m_wake.notify_one();
  }
}

// Called with the mutex held; false when the text was dropped.
bool StandardOutputWriter::enqueueLocked(QStringView text, QStringView after) {
  if (m_stopped) {
    return false;
  }
  const qsizetype queued = m_pending.size() + m_inFlight;
  // A line longer than the whole bound still goes when nothing waits before it.
  if (queued > 0 && queued + text.size() + after.size() > m_capacity) {
    ++m_droppedSinceNotice;
    ++m_droppedTotal;
    return false;
  }
  // The thread sleeps until a first line comes, then until its batch is due.
  takeDroppedNotice();
  appendGrowing(m_pending, text, after);
  return true;
}

bool StandardOutputWriter::waitUntilWritten(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  ++m_drainWaiters;
  m_wake.notify_one();
  const bool drained = m_drained.wait_for(lock, timeout, [this] {
    return m_stopped || (m_pending.isEmpty() && m_inFlight == 0 && m_droppedSinceNotice == 0);
  });
  --m_drainWaiters;
  return drained;
}

// Called with the mutex held.
bool StandardOutputWriter::batchIsDue() const {
  return m_pending.size() >= batchCharacters || m_drainWaiters > 0 || m_closing;
}

bool StandardOutputWriter::hasStopped() const {
  const std::lock_guard lock(m_mutex);
  return m_stopped;
}

qint64 StandardOutputWriter::droppedLineCount() const {
  const std::lock_guard lock(m_mutex);
  return m_droppedTotal;
}

QByteArray StandardOutputWriter::droppedNotice(qint64 count) {
  return "(" + QByteArray::number(count) +
         " lines not copied to standard output: its reader fell behind)\n";
}

// Called with the mutex held.
void StandardOutputWriter::takeDroppedNotice() {
  if (m_droppedSinceNotice == 0) {
    return;
  }
  appendGrowing(m_pending, QString::fromLatin1(droppedNotice(m_droppedSinceNotice)));
  m_droppedSinceNotice = 0;
}

void StandardOutputWriter::run() {
#ifdef Q_OS_LINUX
  pthread_setname_np(pthread_self(), "stdout copy");
#endif
  // The text taken and its bytes keep their memory from batch to batch; the
  // text's and the queue's buffers take turns.
  QString text;
  QByteArray bytes;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return !m_pending.isEmpty() || m_closing; });
    if (m_pending.isEmpty()) {
      return;
    }
    m_wake.wait_for(lock, batchDelay, [this] { return batchIsDue(); });
    text.swap(m_pending);
    m_inFlight = text.size();
    lock.unlock();
    // Encoded as a whole, the lines come out as each would alone: Qt's encoder
    // marks a lone surrogate half the same whatever follows it.
    appendUtf8Growing(bytes, text);
    text.resize(0);
    const bool written = writeAll(bytes);
    bytes.resize(0);
    lock.lock();
    m_inFlight = 0;
    if (!written) {
      m_stopped = true;
      m_pending.clear();
      m_droppedSinceNotice = 0;
    } else if (m_pending.isEmpty()) {
      // The reader caught up: say what it missed before the next line arrives.
      takeDroppedNotice();
    }
    if (m_stopped || m_pending.isEmpty()) {
      m_drained.notify_all();
    }
    if (m_stopped) {
      return;
    }
  }
}

bool StandardOutputWriter::writeAll(const QByteArray &bytes) const {
  const char *next = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(m_descriptor, next, size_t(left));
    if (written >= 0) {
      next += written;
      left -= written;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitUntilWritable(m_descriptor)) {
        return false;
      }
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}
