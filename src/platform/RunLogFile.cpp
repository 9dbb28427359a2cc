#include "platform/RunLogFile.h"

#include "engine/ShellQuote.h"
#include "log/ByteAppend.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <pthread.h>

namespace {

const QString fileSuffix = QStringLiteral(".log");
// Settled text beyond this many characters (256 KiB) is handed to the writing
// thread at once. Each hand-over may wake the writing thread, a system call that
// cost a flood's window more than copying the text when it came every 64 KiB.
constexpr qsizetype handOverCharacters = qsizetype(128) << 10;
constexpr std::size_t keptSpareTexts = 4;

// Geometric growth: a buffer filled share by share must not be copied for each.
void reserveGrowing(QString &text, qsizetype needed) {
  if (text.capacity() < needed) {
    text.reserve(std::max(needed, 2 * text.capacity()));
  }
}

QString headerText(const RunLogFile::Header &header) {
  return QStringLiteral("Brevanto Model Converter %1\n"
                        "Started: %2\n"
                        "Conversion: %3\n"
                        "Command: %4\n\n")
      .arg(QCoreApplication::applicationVersion().isEmpty()
               ? QStringLiteral(BREVANTO_VERSION)
               : QCoreApplication::applicationVersion(),
           header.startedAt.toString(Qt::ISODate), header.kind, shellCommandLine(header.command));
}

} // namespace

QString RunLogFile::defaultFolder() {
#ifdef Q_OS_MACOS
  return QDir::homePath() + QStringLiteral("/Library/Logs/BrevantoModelConverter");
#else
  // Qt 6.4 knows no state location; the XDG rule is short.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state)) {
    state = QDir::homePath() + QStringLiteral("/.local/state");
  }
  return state + QStringLiteral("/Brevanto/BrevantoModelConverter/logs");
#endif
}

QString RunLogFile::fileName(const Header &header) {
  return header.startedAt.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + header.kind +
         fileSuffix;
}

void RunLogFile::prune(const QString &folder, int kept) {
  // Names begin with the start time, so name order is age order.
  static const QRegularExpression runLogName(
      QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_.*\.log$)"));
  const QDir directory(folder);
  const QStringList logs =
      directory.entryList({QLatin1Char('*') + fileSuffix}, QDir::Files, QDir::Name | QDir::Reversed)
          .filter(runLogName);
  for (qsizetype index = kept; index < logs.size(); ++index) {
    QFile::remove(directory.filePath(logs[index]));
  }
}

RunLogFile::RunLogFile(const QString &folder, const Header &header, QObject *parent)
    : QObject(parent) {
  m_writeTimer.setSingleShot(true);
  // One write per pass of the event loop: a whole read of output, not a line.
  m_writeTimer.setInterval(0);
  connect(&m_writeTimer, &QTimer::timeout, this, &RunLogFile::writeOut);
  if (open(folder, header)) {
    prune(folder);
  }
}

RunLogFile::~RunLogFile() {
  if (isOpen()) {
    writeOut();
  }
  stopWriting();
}

bool RunLogFile::open(const QString &folder, const Header &header) {
  if (!QDir().mkpath(folder)) {
    m_error = QStringLiteral("the folder %1 cannot be created").arg(folder);
    return false;
  }
  const QString base = QDir(folder).filePath(fileName(header));
  // Two runs of one kind started within a second get a numbered second name.
  for (int attempt = 1; attempt < 100; ++attempt) {
    m_file.setFileName(attempt == 1 ? base
                                    : base.chopped(fileSuffix.size()) +
                                          QStringLiteral("-%1").arg(attempt) + fileSuffix);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The header is in the file before the constructor returns.
      const QByteArray headerBytes = headerText(header).toUtf8();
      if (!writeToFile(headerBytes, {}, false)) {
        m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString());
        m_file.close();
        return false;
      }
      m_writer = std::thread([this] { writeOnItsThread(); });
      return true;
    }
    if (!m_file.exists()) {
      break;
    }
  }
  m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString());
  return false;
}

void RunLogFile::appendRecord(QStringView record) {
  if (!isOpen()) {
    return;
  }
  keepRecord(record);
  writeSoon();
}

void RunLogFile::showBar(QStringView bar) {
  if (!isOpen()) {
    return;
  }
  keepBar(bar);
  writeSoon();
}

// The records are copied in one go, after one look at their length: a flood
// ends a record every other line, and appending them one by one cost the
// window's thread more than the copying itself. Of the bars, only one left
// open after the last record shows.
void RunLogFile::appendReplayed(const ConverterOutputBatch &batch, std::size_t from,
                                std::size_t to) {
  if (!isOpen()) {
    return;
  }
  using Kind = ConverterOutputBatch::Kind;
  const std::vector<ConverterOutputBatch::Entry> &entries = batch.entries();
  qsizetype characters = 0;
  std::size_t lastBar = to;
  for (std::size_t index = from; index < to; ++index) {
    if (entries[index].kind == Kind::recordEnded) {
      characters += entries[index].length + 1;
      lastBar = to;
    } else if (entries[index].kind == Kind::barRedrawn) {
      lastBar = index;
    }
  }
  if (characters > 0) {
    keepRecords(batch, from, to, characters);
  }
  if (lastBar != to) {
    keepBar(batch.text(entries[lastBar]));
  }
  writeSoon();
}

void RunLogFile::keepRecords(const ConverterOutputBatch &batch, std::size_t from, std::size_t to,
                             qsizetype characters) {
  m_barOpen = false;
  m_barWritten = false;
  const qsizetype start = m_pending.size();
  reserveGrowing(m_pending, start + characters);
  m_pending.resize(start + characters);
  char16_t *out = reinterpret_cast<char16_t *>(m_pending.data()) + start;
  for (std::size_t index = from; index < to; ++index) {
    const ConverterOutputBatch::Entry &entry = batch.entries()[index];
    if (entry.kind == ConverterOutputBatch::Kind::recordEnded) {
      const QStringView record = batch.text(entry);
      std::copy_n(record.utf16(), record.size(), out);
      out += record.size();
      *out++ = u'\n';
    }
  }
}

void RunLogFile::keepRecord(QStringView record) {
  // A bar that ends is its last redraw, which the record carries.
  m_barOpen = false;
  m_barWritten = false;
  appendGrowing(m_pending, record, u"\n");
}

void RunLogFile::keepBar(QStringView bar) {
  m_bar.resize(0);
  m_bar.append(bar);
  m_barOpen = true;
  m_barWritten = false;
}

void RunLogFile::writeSoon() {
  // A long replay in one turn (the rest of a flood at the run's end) hands over
  // as it goes: the buffer stays small, in memory already touched, instead of
  // growing into fresh pages until the turn ends.
  if (m_pending.size() >= handOverCharacters) {
    writeOut();
  } else {
    scheduleWrite();
  }
}

void RunLogFile::close(const QString &closingLine) {
  if (!isOpen()) {
    return;
  }
  if (m_barOpen) {
    appendRecord(m_bar);
  }
  m_pending.append(QLatin1Char('\n'));
  appendGrowing(m_pending, closingLine, u"\n");
  m_barWritten = false;
  writeOut();
  stopWriting();
  if (!m_writeFailed) {
    m_file.close();
  } else {
    fail();
  }
}

void RunLogFile::scheduleWrite() {
  if (!m_writeTimer.isActive()) {
    m_writeTimer.start();
  }
}

// Hands what changed to the writing thread.
void RunLogFile::writeOut() {
  m_writeTimer.stop();
  if (!isOpen() || (m_pending.isEmpty() && m_barWritten)) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    // The text is handed over whole, not copied, and the buffers keep their
    // memory: a flood fills them again within milliseconds.
    if (!m_pending.isEmpty()) {
      m_settledToWrite.push_back(std::move(m_pending));
      m_pending = takeSpareText();
    }
    m_barToWriteOpen = m_barOpen;
    if (m_barOpen) {
      m_barToWrite.resize(0);
      appendGrowing(m_barToWrite, m_bar, u"\n");
    }
    m_writeWanted = true;
  }
  m_barWritten = true;
  m_wake.notify_one();
}

// Waits until the writing thread has written all it was handed, and ends it.
void RunLogFile::stopWriting() {
  if (!m_writer.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_writer.join();
}

void RunLogFile::writeOnItsThread() {
#ifdef Q_OS_LINUX
  pthread_setname_np(pthread_self(), "run log file");
#endif
  std::vector<QString> settled;
  QString bar;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_writeWanted || m_stopping; });
    if (!m_writeWanted) {
      return;
    }
    std::swap(settled, m_settledToWrite);
    std::swap(bar, m_barToWrite);
    const bool barOpen = m_barToWriteOpen;
    m_writeWanted = false;
    lock.unlock();
    const bool written = encodeAndWrite(settled, bar, barOpen);
    lock.lock();
    keepSpareTexts(settled);
    if (!written) {
      m_writeFailed = true;
      m_writeError = m_file.errorString();
      QMetaObject::invokeMethod(this, &RunLogFile::reportWriteError, Qt::QueuedConnection);
      return;
    }
  }
}

// With the lock held.
QString RunLogFile::takeSpareText() {
  if (m_spareTexts.empty()) {
    QString text;
    text.reserve(handOverCharacters + handOverCharacters / 4);
    return text;
  }
  QString text = std::move(m_spareTexts.back());
  m_spareTexts.pop_back();
  return text;
}

// With the lock held. A few buffers serve a flood; more would only hold memory.
void RunLogFile::keepSpareTexts(std::vector<QString> &written) {
  for (QString &text : written) {
    if (m_spareTexts.size() < keptSpareTexts) {
      text.resize(0);
      m_spareTexts.push_back(std::move(text));
    }
  }
  written.clear();
}

bool RunLogFile::encodeAndWrite(const std::vector<QString> &settled, const QString &bar,
                                bool barOpen) {
  m_settledBytes.resize(0);
  for (const QString &text : settled) {
    appendUtf8Growing(m_settledBytes, text);
  }
  m_barBytes.resize(0);
  if (barOpen) {
    appendUtf8Growing(m_barBytes, bar);
  }
  return writeToFile(m_settledBytes, m_barBytes, barOpen);
}

// The settled text goes after the settled part of the file, then the open bar,
// which the next write replaces.
bool RunLogFile::writeToFile(const QByteArray &settled, const QByteArray &bar, bool barOpen) {
  bool written = m_file.seek(m_settledSize) && m_file.write(settled) == settled.size();
  m_settledSize += settled.size();
  if (written && barOpen) {
    written = m_file.write(bar) == bar.size();
  }
  // A shorter redraw than the one in the file must not leave its tail behind.
  const qint64 end = m_file.pos();
  written = written && m_file.flush() && (end >= m_fileEnd || m_file.resize(end));
  m_fileEnd = end;
  return written;
}

void RunLogFile::reportWriteError() {
  if (isOpen()) {
    stopWriting();
    fail();
  }
}

// Once the writing thread has stopped.
void RunLogFile::fail() {
  m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_writeError);
  m_file.close();
  emit writeFailed(m_error);
}
