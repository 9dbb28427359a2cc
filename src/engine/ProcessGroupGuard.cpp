#include "engine/ProcessGroupGuard.h"

#include "engine/ExternalTools.h"
#include "log/StandardOutputWriter.h"

#include <QDir>
#include <QProcess>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
#ifdef MSG_NOSIGNAL
constexpr int noPipeSignal = MSG_NOSIGNAL;
#else
constexpr int noPipeSignal = 0;      // macOS: the application ignores SIGPIPE
#endif
#ifdef SOCK_CLOEXEC
constexpr int socketCloseOnExec = SOCK_CLOEXEC;
#else
constexpr int socketCloseOnExec = 0; // macOS: marked right after, before any process starts
#endif
} // namespace

ProcessGroupGuard &ProcessGroupGuard::shared() {
  static ProcessGroupGuard guard(programIn(ExternalTools::ofApplication().bundleDirectory));
  return guard;
}

ProcessGroupGuard::~ProcessGroupGuard() {
  if (m_socket >= 0) {
    ::close(m_socket);
  }
}

ProcessGroupGuard::ProcessGroupGuard(QString programPath) : m_programPath(std::move(programPath)) {}

QString ProcessGroupGuard::programIn(const QString &bundleDirectory) {
  return QDir(bundleDirectory).filePath(QStringLiteral("brevanto-run-guard"));
}

void ProcessGroupGuard::watch(qint64 group) {
  if (group <= 1) {
    return;
  }
  m_groups.insert(group);
  // A guard started now is told of every live group, this one included.
  if (m_socket >= 0) {
    send("+" + QByteArray::number(group) + '\n');
  } else {
    ensureStarted();
  }
}

void ProcessGroupGuard::release(qint64 group) {
  if (m_groups.remove(group) && m_socket >= 0) {
    send("-" + QByteArray::number(group) + '\n');
  }
}

bool ProcessGroupGuard::ensureStarted() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | socketCloseOnExec, 0, ends) != 0) {
    return false;
  }
  // Only the guard's end is inherited; ours stays out of every child, so its
  // closing can only mean this process has ended.
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(ends[1], F_SETFD, 0);
  const bool started = QProcess::startDetached(m_programPath, {QString::number(ends[1])});
  ::close(ends[1]);
  if (!started) {
    ::close(ends[0]);
    StandardOutputWriter::shared().writeLine(
        QStringLiteral("The run guard %1 could not be started: a converter's helpers may "
                       "outlive a crash of the application.")
            .arg(m_programPath));
    return false;
  }
  m_socket = ends[0];
  for (const qint64 group : std::as_const(m_groups)) {
    send("+" + QByteArray::number(group) + '\n');
  }
  return m_socket >= 0;
}

// Never blocks the window: the guard reads at once, and a guard that has gone
// (killed by someone) is started again with the next run.
bool ProcessGroupGuard::send(const QByteArray &line) {
  if (::send(m_socket, line.constData(), size_t(line.size()), noPipeSignal | MSG_DONTWAIT) ==
      ssize_t(line.size())) {
    return true;
  }
  ::close(m_socket);
  m_socket = -1;
  return false;
}
