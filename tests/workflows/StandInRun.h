#pragma once

// What the tests that drive workflows through real stand-in converter runs share:
// a clean environment for each test, process checks and a standard-output redirect.

#include "ConversionWorkflow.h"
#include "engine/ConverterProcess.h"
#include "log/StandardOutputWriter.h"

#include <QByteArrayList>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace StandInRun {

// The stand-in converter's knobs, cleared before every test.
inline const QByteArrayList knobs = {
    "BREVANTO_STANDIN_DELAY",         "BREVANTO_STANDIN_FAIL_AT",
    "BREVANTO_STANDIN_FLOOD",         "BREVANTO_STANDIN_IGNORE_SIGTERM",
    "BREVANTO_STANDIN_NO_END_MARKER", "BREVANTO_STANDIN_LONG_LINE",
    "BREVANTO_STANDIN_PID_FILE",      "BREVANTO_STANDIN_REPLAY"};

// No knob set.
inline void clearKnobs() {
  for (const QByteArray &knob : knobs) {
    qunsetenv(knob.constData());
  }
}

inline bool processExists(qint64 pid) {
  return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// Runs of a workflow still alive, the current one and stopped ones not yet ended.
inline int liveRuns(const ConversionWorkflow &workflow) {
  return int(workflow.findChildren<ConverterProcess *>().size());
}

// Sends what the code under test writes to standard output into a file (or
// /dev/null) while it lasts.
class StandardOutputRedirect {
public:
  explicit StandardOutputRedirect(const QString &path) {
    std::fflush(stdout);
    StandardOutputWriter::shared().waitUntilWritten(std::chrono::seconds(10));
    m_saved = ::dup(STDOUT_FILENO);
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
  }
  ~StandardOutputRedirect() {
    StandardOutputWriter::shared().waitUntilWritten(std::chrono::seconds(10));
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
  }
  StandardOutputRedirect(const StandardOutputRedirect &) = delete;
  StandardOutputRedirect &operator=(const StandardOutputRedirect &) = delete;

private:
  int m_saved = -1;
};

} // namespace StandInRun
