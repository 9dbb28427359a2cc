#pragma once

#include <QCoreApplication>
#include <QString>

#include "engine/ConverterProcess.h"

// How a conversion run ended, and the words that tell the user.
struct RunOutcome {
  Q_DECLARE_TR_FUNCTIONS(RunOutcome)

public:
  enum class Result { succeeded, failed, stopped };

  Result result = Result::failed;
  ConverterProcess::Ending ending;

  // Judged once the run has finished: a run succeeds when its tool reached the
  // last step and has ended; otherwise the user stopped it or it failed.
  static RunOutcome of(const ConverterProcess &run);

  // Why a failed run failed, and what the user can do about it; empty for a
  // run that did not fail.
  QString cause() const;
  // One line that closes the run's lines in the log, naming its kind
  // ("Model", "ControlNet", "T2IAdapter") and how long it took.
  QString closingLine(const QString &kind) const;

private:
  QString causeSummary() const;
};
