#include "platform/RunLogFile.h"

#include "engine/ShellQuote.h"
#include "log/ByteAppend.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString fileSuffix = QStringLiteral(".log");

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
      m_pending = headerText(header).toUtf8();
      writeOut();
      return isOpen();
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
  // A bar that ends is its last redraw, which the record carries.
  m_barOpen = false;
  m_barWritten = false;
  appendUtf8Growing(m_pending, record);
  appendGrowing(m_pending, "\n");
  scheduleWrite();
}

void RunLogFile::showBar(QStringView bar) {
  if (!isOpen()) {
    return;
  }
  m_bar.resize(0);
  m_bar.append(bar);
  m_barOpen = true;
  m_barWritten = false;
  scheduleWrite();
}

void RunLogFile::close(const QString &closingLine) {
  if (!isOpen()) {
    return;
  }
  if (m_barOpen) {
    appendRecord(m_bar);
  }
  m_pending += '\n' + closingLine.toUtf8() + '\n';
  m_barWritten = false;
  writeOut();
  m_file.close();
}

void RunLogFile::scheduleWrite() {
  if (!m_writeTimer.isActive()) {
    m_writeTimer.start();
  }
}

void RunLogFile::writeOut() {
  m_writeTimer.stop();
  if (!isOpen() || (m_pending.isEmpty() && m_barWritten)) {
    return;
  }
  bool written = m_file.seek(m_settledSize) && m_file.write(m_pending) == m_pending.size();
  m_settledSize += m_pending.size();
  // Keeps its buffer: a flood fills it again within milliseconds.
  m_pending.resize(0);
  if (written && m_barOpen) {
    const QByteArray bar = m_bar.toUtf8() + '\n';
    written = m_file.write(bar) == bar.size();
  }
  // A shorter redraw than the one in the file must not leave its tail behind.
  const qint64 end = m_file.pos();
  written = written && m_file.flush() && (end >= m_fileEnd || m_file.resize(end));
  m_fileEnd = end;
  m_barWritten = true;
  if (!written) {
    fail(m_file.errorString());
  }
}

void RunLogFile::fail(const QString &error) {
  m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), error);
  m_file.close();
  emit writeFailed(m_error);
}
