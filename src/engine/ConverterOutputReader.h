#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/ConverterOutputBatch.h"
#include "engine/ConverterOutputInterpreter.h"
#include "engine/Utf8StreamDecoder.h"

// Reads the converter's output from a pipe on a thread of its own and does all
// the work a line needs that the window does not: decoding, cutting records,
// interpreting them, and the copy of the log's lines to standard output. What
// the interpretation did is gathered in a batch that the owner takes on its
// own thread and replays. The thread waits for the owner only once the batch
// not yet taken has reached its bound; the pipe then holds the converter back,
// as a terminal that cannot keep up would.
class ConverterOutputReader : private ConverterOutputInterpreter::Listener {
public:
  using BatchReady = std::function<void()>;

  // A bar redraw still open is applied after this much quiet, a line still
  // waiting for its line feed after the longer pause.
  static constexpr std::chrono::milliseconds heldProgressDelay{25};
  static constexpr std::chrono::milliseconds heldTextDelay{1000};

  // Takes over the pipe's read end. `batchReady` is called on the reading
  // thread whenever a batch waits to be taken, at most once per batch taken.
  // `echo` copies the log's lines to standard output.
  ConverterOutputReader(int descriptor, bool echo, BatchReady batchReady);
  // Stops reading at once; what was not taken is lost.
  ~ConverterOutputReader() override;
  ConverterOutputReader(const ConverterOutputReader &) = delete;
  ConverterOutputReader &operator=(const ConverterOutputReader &) = delete;

  // Swaps the batch waiting to be taken into `into`, whose memory the reader
  // reuses (hand it back empty). False when none waits.
  bool takeBatch(ConverterOutputBatch &into);
  // The tool has ended: reads what its pipe still holds, interprets the rest
  // as it stands and ends the thread. Batches are then taken until none is left.
  void finish();
  // Stops reading at once; what was not taken is lost.
  void abandon();

private:
  enum class Request { none, finish, abandon };
  using Clock = std::chrono::steady_clock;

  // What the interpretation did goes into the batch being built.
  void currentStepChanged() override;
  void unnamedWorkStarted() override;
  void currentProgressChanged() override;
  void recordEnded(QStringView record) override;
  void barRedrawn(QStringView bar) override;

  void run();
  Request pendingRequest();
  bool readOnce();
  void readWhatIsLeft();
  void armHeldDeadlines();
  void applyDueDeadlines();
  int pollTimeoutMs() const;
  bool floodUnderWay() const;
  void handOver();
  void stop(Request request);
  void wake() const;

  int m_descriptor;
  int m_wakeDescriptor;
  bool m_open = true;
  BatchReady m_batchReady;
  QByteArray m_buffer;
  Utf8StreamDecoder m_decoder;
  ConverterOutputInterpreter m_interpreter;
  std::optional<Clock::time_point> m_heldProgressDeadline;
  std::optional<Clock::time_point> m_heldTextDeadline;
  // The last read took all the buffer could hold: the tool is flooding.
  bool m_filledTheBuffer = false;
  // The batch built so far waits for more of a flood before it is handed over.
  bool m_handOverDeferred = false;
  // When the owner was last handed a batch; none yet at first.
  std::optional<Clock::time_point> m_lastHandOver;
  // Filled by the thread alone.
  ConverterOutputBatch m_building;

  std::mutex m_mutex;
  ConverterOutputBatch m_ready;
  bool m_readyFull = false;
  // The thread holds a batch it could not hand over: wake it once it can.
  bool m_holding = false;
  bool m_ended = false;
  Request m_request = Request::none;
  std::thread m_thread;
};
