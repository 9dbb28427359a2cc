/*
 * Turns a finished converter process into a result and the sentences that explain it.
 * RunOutcome::of takes what it needs from the process, after which the texts are built from the
 * stored result and ending alone. The same short cause serves both the user's explanation, which
 * may add advice, and the closing log line.
 */
#include "workflows/RunOutcome.h"

#include "engine/DurationText.h"

#include <csignal>

namespace {

// The usual name of a signal, for the signals a converter is likely to die of.
QString signalName(int signal) {
  // Signals outside this list give an empty name, which causeSummary takes as a cue to print the
  // number alone.
  switch (signal) {
  case SIGKILL:
    return QStringLiteral("SIGKILL");
  case SIGTERM:
    return QStringLiteral("SIGTERM");
  case SIGSEGV:
    return QStringLiteral("SIGSEGV");
  case SIGABRT:
    return QStringLiteral("SIGABRT");
  case SIGBUS:
    return QStringLiteral("SIGBUS");
  case SIGILL:
    return QStringLiteral("SIGILL");
  case SIGFPE:
    return QStringLiteral("SIGFPE");
  case SIGINT:
    return QStringLiteral("SIGINT");
  case SIGHUP:
    return QStringLiteral("SIGHUP");
  case SIGPIPE:
    return QStringLiteral("SIGPIPE");
  default:
    return QString();
  }
}

} // namespace

RunOutcome RunOutcome::of(const ConverterProcess &run) {
  RunOutcome outcome;
  outcome.ending = run.ending();
  // Completion is tested before the stop request, so a run that reached its last step counts as
  // succeeded even if a stop was asked for. When neither test holds, the default result, failed,
  // remains.
  if (run.currentStep() == ConverterProcess::Step::done && !run.isRunning()) {
    outcome.result = Result::succeeded;
  } else if (outcome.ending.stopRequested) {
    outcome.result = Result::stopped;
  }
  return outcome;
}

QString RunOutcome::causeSummary() const {
  // The signal is looked at before the exit status: signal 9 reads "killed by signal 9 (SIGKILL)"
  // whatever the status holds.
  if (ending.signal != 0) {
    const QString name = signalName(ending.signal);
    return name.isEmpty()
               ? tr("The converter was killed by signal %1.").arg(ending.signal)
               : tr("The converter was killed by signal %1 (%2).").arg(ending.signal).arg(name);
  }
  if (ending.exitStatus != 0) {
    return tr("The converter exited with status %1.").arg(ending.exitStatus);
  }
  // Signal 0 and status 0 can still belong to a failure, when the tool exited normally before its
  // last step.
  return tr("The converter ended without finishing the conversion.");
}

QString RunOutcome::cause() const {
  // Needed because causeSummary does not look at the result and would describe a successful run as
  // unfinished.
  if (result != Result::failed) {
    return QString();
  }
  QString text = causeSummary();
  // The kernel's out-of-memory killer is what usually sends SIGKILL to a converter.
  if (ending.signal == SIGKILL) {
    text += QLatin1Char(' ') +
            tr("This usually means the system ran out of memory: close other applications, "
               "or convert fewer modules at once (or turn on Chunk Unet).");
  }
  return text;
}

QString RunOutcome::closingLine(const QString &kind) const {
  const QString duration = durationText(ending.durationMs);
  switch (result) {
  case Result::succeeded:
    return tr("%1 conversion succeeded in %2").arg(kind, duration);
  case Result::stopped:
    return tr("%1 conversion stopped by the user after %2").arg(kind, duration);
  case Result::failed:
    break;
  }
  // Uses causeSummary instead of cause, which keeps the memory advice out of the log line.
  return tr("%1 conversion failed after %2: %3").arg(kind, duration, causeSummary());
}
