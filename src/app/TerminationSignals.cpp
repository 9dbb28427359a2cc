/*
 * Carries POSIX signals into the event loop over a socket pair. forwardSignal() writes the number
 * as one byte to the first socket, the notifier on the second wakes the loop, and readSignals()
 * emits received() for each byte. Without a socket pair no handler is installed and m_notifier
 * stays null, which tells the destructor there is nothing to undo.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, so a plain global; -1 while no instance exists.
volatile sig_atomic_t signalWriteEnd = -1;

void forwardSignal(int signalNumber) {
  // The handler can interrupt code between a failed call and its look at errno, and write() may
  // change errno.
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  // Non-blocking: a burst of signals beyond the socket's room loses only repeats.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &number, 1);
  errno = savedErrno;
}

void setHandler(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Calls a signal interrupts elsewhere in the application simply go on.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : handledSignals) {
    ::sigaction(signalNumber, &action, nullptr);
  }
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0) {
    qWarning("Termination signals keep their default action: no socket pair (%s)", strerror(errno));
    return;
  }
  signalWriteEnd = m_sockets[0];
  m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
  // Comes last, so that a signal finds the write end set and the notifier connected.
  setHandler(forwardSignal);
}

TerminationSignals::~TerminationSignals() {
  if (m_notifier == nullptr) {
    return;
  }
  // The handlers go first, so that no later signal writes to a closed socket; the notifier goes
  // before the descriptor it watches.
  setHandler(SIG_DFL);
  signalWriteEnd = -1;
  delete m_notifier;
  ::close(m_sockets[0]);
  ::close(m_sockets[1]);
}

QString TerminationSignals::name(int signalNumber) {
  switch (signalNumber) {
  case SIGTERM:
    return QStringLiteral("SIGTERM");
  case SIGINT:
    return QStringLiteral("SIGINT");
  case SIGHUP:
    return QStringLiteral("SIGHUP");
  default:
    return QStringLiteral("signal %1").arg(signalNumber);
  }
}

void TerminationSignals::readSignals() {
  std::array<unsigned char, 16> numbers{};
  ssize_t count = 0;
  // Reads until the non-blocking socket is empty: 20 waiting bytes come as 16, then 4, and the
  // next read returns -1, which ends the loop.
  while ((count = ::read(m_sockets[1], numbers.data(), numbers.size())) > 0) {
    for (ssize_t index = 0; index < count; ++index) {
      emit received(numbers[size_t(index)]);
    }
  }
}
