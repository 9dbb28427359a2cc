#pragma once

#include "LogLines.h"
#include "engine/ConverterOutputInterpreter.h"
#include "engine/Utf8StreamDecoder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// Everything an interpretation leaves behind, in a form QCOMPARE can show.
struct Outcome {
  QStringList steps;       // every step change, in order
  QStringList progress;    // every progress change, in order
  QStringList log;         // the final log, "<level>:<text>"
  QStringList diagnostics; // lines written to standard output
  QString lastError;
  QStringList records;   // every record as printed, once ended
  QString finalProgress; // the progress once the output ended
};

// A progress (the interpreter's, or a batch's view of it) as "step|eta|percentage".
template <typename Progress> QString describe(const std::optional<Progress> &progress) {
  return progress ? QStringLiteral("%1|%2|%3")
                        .arg(progress->step, progress->etaString)
                        .arg(progress->percentage)
                  : QStringLiteral("none");
}

// Feeds reads through the decoder and the interpreter the way a run does, and
// ends the output; no thread, no process.
inline Outcome interpret(const QList<QByteArray> &reads) {
  Logger logger(nullptr);
  logger.setEchoToStandardOutput(false);
  Outcome outcome;
  struct Listener : ConverterOutputInterpreter::Listener {
    Outcome &outcome;
    const ConverterOutputInterpreter *interpreter = nullptr;
    explicit Listener(Outcome &outcome) : outcome(outcome) {}
    void currentStepChanged() override {
      outcome.steps << Converter::description(interpreter->currentStep());
    }
    void currentProgressChanged() override {
      outcome.progress << describe(interpreter->currentProgress());
    }
    void recordEnded(QStringView record) override { outcome.records << record.toString(); }
  } listener(outcome);
  ConverterOutputInterpreter interpreter(
      logger, [&outcome](QStringView line) { outcome.diagnostics << line.toString(); }, &listener);
  listener.interpreter = &interpreter;
  Utf8StreamDecoder decoder;
  for (const QByteArray &read : reads) {
    const QStringView text = decoder.decodePiece(read);
    interpreter.feed(text, decoder.lineBreaks(), decoder.holdsRareCharacters());
  }
  interpreter.feed(decoder.finish());
  interpreter.flush();
  outcome.log = logLines(logger);
  outcome.lastError = interpreter.lastError();
  outcome.finalProgress = describe(interpreter.currentProgress());
  return outcome;
}
