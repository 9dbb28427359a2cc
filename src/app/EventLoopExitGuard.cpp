/*
 * Arms two hooks, a Qt message handler and an exit handler, that end the process through _exit()
 * while the shared flag is set.
 */
#include "EventLoopExitGuard.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::atomic<bool> guarding = false;
QtMessageHandler forwardedHandler = nullptr;

void endAtOnce() {
  // _exit() runs no exit handlers or static destructors and flushes no streams, so pending error
  // output is written out first.
  std::fflush(stderr);
  ::_exit(1);
}

void endAtOnceWhenTheDisplayBreaks(QtMsgType type, const QMessageLogContext &context,
                                   const QString &message) {
  forwardedHandler(type, context, message);
  if (type == QtWarningMsg && guarding &&
      message.startsWith(QLatin1String("The X11 connection broke"))) {
    endAtOnce();
  }
}

} // namespace

EventLoopExitGuard::EventLoopExitGuard() {
  // An exit handler cannot be unregistered, so the static registers it once however many guards
  // are made.
  static const bool registered = std::atexit([] {
                                   if (guarding) {
                                     endAtOnce();
                                   }
                                 }) == 0;
  Q_UNUSED(registered);
  forwardedHandler = qInstallMessageHandler(endAtOnceWhenTheDisplayBreaks);
  guarding = true;
}

EventLoopExitGuard::~EventLoopExitGuard() {
  guarding = false;
  qInstallMessageHandler(forwardedHandler);
}
