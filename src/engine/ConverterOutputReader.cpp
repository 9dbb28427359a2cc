#include "engine/ConverterOutputReader.h"

#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// A read takes what the pipe holds, up to this much: its copy to standard
// output is queued whole, which a much larger read would not fit the queue.
constexpr qsizetype readSize = qsizetype(64) << 10;
// A batch the owner has not taken yet grows up to about this many characters;
// then the reader waits for it, and the pipe for the reader. Unbounded, a busy
// window made every batch larger than the last, each in fresh memory.
constexpr qsizetype heldBatchCharacters = qsizetype(1) << 20;
// While the tool floods (a read fills the whole buffer), a batch is handed over
// once it holds this many characters rather than after each read: every hand-over
// wakes the window's thread, which cost the reader more than a read's lines.
constexpr qsizetype floodBatchCharacters = qsizetype(256) << 10;
// A read that fills the buffer this long after the last hand-over begins a flood:
// its batch goes at once, since the window shows none of it until then. A frame's
// time, so that a flood gains at most one such early batch a frame.
constexpr std::chrono::milliseconds quietStretch{16};
// What a flood's batch usually reaches: what it waits for, and one more read.
constexpr qsizetype batchCharacters = floodBatchCharacters + readSize;
// What is left in the pipe once the tool has ended is read in at most this many
// reads: a helper the tool left behind may write on without end.
constexpr int readsAfterTheEnd = 64;

void writeStandardOutputLine(QStringView line) {
  StandardOutputWriter::shared().writeLine(line);
}

// The readers whose threads run. Never destroyed: it is used while the
// process exits.
struct LiveReaders {
  std::mutex mutex;
  std::set<ConverterOutputReader *> readers;
};
LiveReaders &liveReaders() {
  static auto *live = new LiveReaders;
  return *live;
}

// The application may exit without ending its runs (it lost its display):
// their threads stop before the objects they use are destroyed.
void abandonLiveReaders() {
  LiveReaders &live = liveReaders();
  const std::lock_guard lock(live.mutex);
  for (ConverterOutputReader *reader : live.readers) {
    reader->abandon();
  }
}

void noteLiveReader(ConverterOutputReader *reader, bool live) {
  static const bool registered = std::atexit(abandonLiveReaders) == 0;
  Q_UNUSED(registered);
  LiveReaders &readers = liveReaders();
  const std::lock_guard lock(readers.mutex);
  if (live) {
    readers.readers.insert(reader);
  } else {
    readers.readers.erase(reader);
  }
}

} // namespace

ConverterOutputReader::ConverterOutputReader(int descriptor, bool echo, BatchReady batchReady)
    : m_descriptor(descriptor), m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_batchReady(std::move(batchReady)), m_interpreter(
                                               [this, echo](QStringView line, LogLevel level) {
                                                 m_building.addLogLine(line, level);
                                                 if (echo && Logger::echoes(line, level)) {
                                                   writeStandardOutputLine(line);
                                                 }
                                               },
                                               writeStandardOutputLine, this) {
  m_buffer.resize(readSize);
  m_building.reserve(batchCharacters);
  noteLiveReader(this, true);
  m_thread = std::thread([this] { run(); });
}

ConverterOutputReader::~ConverterOutputReader() {
  noteLiveReader(this, false);
  stop(Request::abandon);
  ::close(m_descriptor);
  ::close(m_wakeDescriptor);
}

void ConverterOutputReader::currentStepChanged() {
  m_building.addStepChange(m_interpreter.currentStep());
}

void ConverterOutputReader::unnamedWorkStarted() {
  m_building.addUnnamedWork();
}

void ConverterOutputReader::currentProgressChanged() {
  const std::optional<ConverterOutputInterpreter::ProgressView> progress =
      m_interpreter.currentProgressView();
  m_building.addProgress(progress ? std::optional(ConverterOutputBatch::ProgressView{
                                        progress->step, progress->etaString, progress->percentage})
                                  : std::nullopt);
}

void ConverterOutputReader::recordEnded(QStringView record) {
  m_building.addRecord(record);
}

void ConverterOutputReader::barRedrawn(QStringView bar) {
  m_building.addBarRedraw(bar);
}

bool ConverterOutputReader::takeBatch(ConverterOutputBatch &into) {
  bool wakeReader = false;
  {
    const std::lock_guard lock(m_mutex);
    if (m_readyFull) {
      std::swap(m_ready, into);
      m_readyFull = false;
      wakeReader = m_holding;
    } else if (m_ended && !m_building.isEmpty()) {
      // The thread has ended: what it held is the last batch.
      std::swap(m_building, into);
    } else {
      return false;
    }
  }
  if (wakeReader) {
    wake();
  }
  return true;
}

void ConverterOutputReader::finish() {
  stop(Request::finish);
}

void ConverterOutputReader::abandon() {
  stop(Request::abandon);
}

void ConverterOutputReader::stop(Request request) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_request == Request::none) {
      m_request = request;
    }
  }
  wake();
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void ConverterOutputReader::wake() const {
  const quint64 one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_wakeDescriptor, &one, sizeof one);
}

ConverterOutputReader::Request ConverterOutputReader::pendingRequest() {
  const std::lock_guard lock(m_mutex);
  return m_request;
}

void ConverterOutputReader::run() {
#ifdef Q_OS_LINUX
  // Named so that a profile or /proc tells it from the window's thread.
  pthread_setname_np(pthread_self(), "output reader");
#endif
  std::array<pollfd, 2> watched{{{m_descriptor, POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}}};
  for (;;) {
    watched[0].fd = m_open && m_building.textSize() < heldBatchCharacters ? m_descriptor : -1;
    // A batch held back for a flood goes as soon as the pipe has nothing more.
    const int timeoutMs = m_handOverDeferred ? 0 : pollTimeoutMs();
    if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) {
      break;
    }
    if (watched[1].revents != 0) {
      quint64 count = 0;
      [[maybe_unused]] const ssize_t read = ::read(m_wakeDescriptor, &count, sizeof count);
    }
    const Request request = pendingRequest();
    if (request == Request::abandon) {
      break;
    }
    if (request == Request::finish) {
      readWhatIsLeft();
      break;
    }
    m_filledTheBuffer = false;
    if (m_open && watched[0].revents != 0) {
      const StandardOutputWriter::Batch copyOfTheRead(StandardOutputWriter::shared());
      m_open = readOnce();
      armHeldDeadlines();
    }
    applyDueDeadlines();
    m_handOverDeferred = m_filledTheBuffer && m_building.textSize() < floodBatchCharacters &&
                         !m_building.isEmpty() && floodUnderWay();
    if (!m_handOverDeferred) {
      m_interpreter.applySupersededProgress();
      handOver();
    }
  }
  const std::lock_guard lock(m_mutex);
  m_ended = true;
}

// False once the pipe is at its end (or broken).
bool ConverterOutputReader::readOnce() {
  const ssize_t count = ::read(m_descriptor, m_buffer.data(), std::size_t(m_buffer.size()));
  if (count > 0) {
    m_filledTheBuffer = count == m_buffer.size();
    const QStringView text = m_decoder.decodePiece(QByteArrayView(m_buffer.constData(), count));
    m_interpreter.feed(text, m_decoder.lineBreaks(), m_decoder.holdsRareCharacters());
    m_building.forgetSource();
    return true;
  }
  return count < 0 && (errno == EAGAIN || errno == EINTR);
}

// Everything the tool wrote is interpreted before its end is told.
void ConverterOutputReader::readWhatIsLeft() {
  const StandardOutputWriter::Batch copyOfTheRest(StandardOutputWriter::shared());
  for (int reads = 0; m_open && reads < readsAfterTheEnd; ++reads) {
    pollfd readable{m_descriptor, POLLIN, 0};
    if (::poll(&readable, 1, 0) <= 0) {
      break;
    }
    m_open = readOnce();
  }
  m_interpreter.feed(m_decoder.finish());
  m_interpreter.flush();
  m_building.forgetSource();
  m_building.setLastError(m_interpreter.lastError());
}

// The pauses count from the last read, as long as something is held.
void ConverterOutputReader::armHeldDeadlines() {
  const Clock::time_point now = Clock::now();
  if (m_interpreter.holdsProgress()) {
    m_heldProgressDeadline = now + heldProgressDelay;
  }
  if (m_interpreter.holdsText()) {
    m_heldTextDeadline = now + heldTextDelay;
  }
}

void ConverterOutputReader::applyDueDeadlines() {
  const Clock::time_point now = Clock::now();
  if (m_heldProgressDeadline && *m_heldProgressDeadline <= now) {
    m_heldProgressDeadline.reset();
    m_interpreter.applyHeldProgress();
  }
  if (m_heldTextDeadline && *m_heldTextDeadline <= now) {
    m_heldTextDeadline.reset();
    m_interpreter.flush();
  }
  m_building.forgetSource();
}

int ConverterOutputReader::pollTimeoutMs() const {
  std::optional<Clock::time_point> next = m_heldProgressDeadline;
  if (m_heldTextDeadline && (!next || *m_heldTextDeadline < *next)) {
    next = m_heldTextDeadline;
  }
  if (!next) {
    return -1;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
  return int(std::max<qint64>(wait.count(), 0));
}

// A batch went to the owner a moment ago: the window is busy with the flood, and
// fewer, larger batches wake its thread less often.
bool ConverterOutputReader::floodUnderWay() const {
  return m_lastHandOver && Clock::now() - *m_lastHandOver < quietStretch;
}

// Hands the batch over when the last one was taken; otherwise it keeps growing
// until then.
void ConverterOutputReader::handOver() {
  if (m_building.isEmpty()) {
    return;
  }
  m_building.setLastError(m_interpreter.lastError());
  {
    const std::lock_guard lock(m_mutex);
    if (m_readyFull) {
      m_holding = true;
      return;
    }
    std::swap(m_ready, m_building);
    m_readyFull = true;
    m_holding = false;
  }
  m_lastHandOver = Clock::now();
  m_building.clear();
  m_building.reserve(batchCharacters);
  m_batchReady();
}
