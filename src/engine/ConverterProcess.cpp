#include "engine/ConverterProcess.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"
#include "engine/ExternalTools.h"
#include "engine/SystemCapabilities.h"
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>

namespace {

using Step = ConverterProcess::Step;

// How long the tool may take to end after a terminate request before it is killed.
constexpr int terminationGraceMs = 3000;

QRegularExpression lineRegex(const QString &pattern) {
  // (*ANY): "." and "$" treat every line break, also a lone carriage return, as a break.
  return QRegularExpression(QStringLiteral("(*ANY)") + pattern,
                            QRegularExpression::UseUnicodePropertiesOption);
}

void writeStandardOutputLine(const QString &line) {
  StandardOutputWriter::shared().writeLine(line);
}

QString quotedList(const QStringList &arguments) {
  QStringList quoted;
  for (QString argument : arguments) {
    argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    argument.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted << QLatin1Char('"') + argument + QLatin1Char('"');
  }
  return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

// --- Output patterns -------------------------------------------------------

const QRegularExpression &progressPattern() {
  static const QRegularExpression pattern = lineRegex(QStringLiteral(R"(: *?(\d*)%.*\|(.*))"));
  return pattern;
}

// Only these progress bars feed the display; any other bar clears it.
const std::array<QLatin1StringView, 2> shownProgressLabels{
    QLatin1StringView("Running MIL"), QLatin1StringView("Running compression pass")};

// The tool's argument-parser complaints go to standard output, not the log.
const std::array<QLatin1StringView, 2> argumentErrorPrefixes{
    QLatin1StringView("usage: BrevantoTools"),
    QLatin1StringView("BrevantoTools: error: unrecognized arguments")};

std::optional<Step> moduleStep(const QString &module) {
  static const QHash<QString, Step> steps{
      {QStringLiteral("vae_encoder"), Step::convertVaeEncoder},
      {QStringLiteral("vae_decoder"), Step::convertVaeDecoder},
      {QStringLiteral("unet"), Step::convertUnet},
      {QStringLiteral("text_encoder"), Step::convertTextEncoder},
      {QStringLiteral("safety_checker"), Step::convertSafetyChecker},
      {QStringLiteral("controlnet"), Step::convertControlNet},
  };
  const auto found = steps.constFind(module);
  return found == steps.cend() ? std::nullopt : std::optional<Step>(*found);
}

// A step marker clears the progress and, when it names a known step, moves
// there; the first marker that matches decides.
struct StepMarker {
  QRegularExpression pattern;
  std::function<std::optional<Step>(const QRegularExpressionMatch &)> stepOf;
};

std::function<std::optional<Step>(const QRegularExpressionMatch &)> fixed(Step step) {
  return [step](const QRegularExpressionMatch &) { return std::optional<Step>(step); };
}

const std::array<StepMarker, 5> &stepMarkers() {
  static const std::array<StepMarker, 5> markers{{
      {lineRegex(QStringLiteral(R"(INFO:.*Converting ([^\s]+)$)")),
       [](const QRegularExpressionMatch &match) { return moduleStep(match.captured(1)); }},
      {lineRegex(QStringLiteral("INFO:.*Loading embeddings")), fixed(Step::loadEmbeddings)},
      {lineRegex(QStringLiteral("INFO:.*Quantizing weights")), fixed(Step::compressOutput)},
      {lineRegex(QStringLiteral("INFO:.*Bundling resources for Brevanto$")), fixed(Step::cleanUp)},
      {lineRegex(QStringLiteral("INFO:.*MLPackages removed$")), fixed(Step::done)},
  }};
  return markers;
}

template <size_t N>
bool startsWithAny(const QString &line, const std::array<QLatin1StringView, N> &prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&line](QLatin1StringView prefix) { return line.startsWith(prefix); });
}

} // namespace

// --- Building a run --------------------------------------------------------

ConverterProcess::ConverterProcess(const ConverterCommand &command, const QString &converterPath)
    : m_arguments(command.arguments), m_steps(command.steps), m_process(new QProcess(this)) {
  writeStandardOutputLine(QStringLiteral("Arguments ") + quotedList(m_arguments));
  m_process->setProgram(converterPath);
  m_process->setArguments(m_arguments);
  m_process->setProcessChannelMode(QProcess::MergedChannels);
  m_process->setStandardInputFile(QProcess::nullDevice());
  connect(m_process, &QProcess::readyReadStandardOutput, this,
          &ConverterProcess::readAvailableOutput);
  connect(m_process, &QProcess::finished, this, &ConverterProcess::handleProcessFinished);
}

std::unique_ptr<ConverterProcess> ConverterProcess::launchable(const ConverterCommand &command) {
  const QString path = ExternalTools::converterPath();
  const QFileInfo converter(path);
  if (!converter.exists()) {
    throw ConverterError(QStringLiteral("The converter was not found at %1.").arg(path));
  }
  if (!converter.isFile() || !converter.isExecutable()) {
    throw ConverterError(QStringLiteral("The converter at %1 is not executable.").arg(path));
  }
  return std::unique_ptr<ConverterProcess>(new ConverterProcess(command, path));
}

std::unique_ptr<ConverterProcess> ConverterProcess::forModel(const ModelChoices &choices) {
  return launchable(modelCommand(choices, SystemCapabilities::supportsCompression()));
}

std::unique_ptr<ConverterProcess>
ConverterProcess::forControlNet(const ControlNetChoices &choices) {
  return launchable(controlNetCommand(choices, SystemCapabilities::supportsCompression()));
}

std::unique_ptr<ConverterProcess> ConverterProcess::forAdapter(const AdapterChoices &choices) {
  return launchable(adapterCommand(choices, SystemCapabilities::supportsCompression()));
}

ConverterProcess::~ConverterProcess() {
  // Nobody is left to hear of the end; the tool must not outlive its run.
  m_process->disconnect(this);
  if (isRunning()) {
    m_process->terminate();
    if (!m_process->waitForFinished(terminationGraceMs)) {
      m_process->kill();
      m_process->waitForFinished();
    }
  }
}

// --- Running ---------------------------------------------------------------

void ConverterProcess::start() {
  if (m_launched) {
    return;
  }
  Logger::shared().append(QStringLiteral("Starting python converter"), LogLevel::info);
  m_process->start();
  // Waiting for the launch makes its failure known to the caller right here.
  if (!m_process->waitForStarted()) {
    throw ConverterError(QStringLiteral("The converter at %1 could not be launched: %2")
                             .arg(m_process->program(), m_process->errorString()));
  }
  m_launched = true;
}

bool ConverterProcess::isRunning() const {
  return m_process->state() != QProcess::NotRunning;
}

qint64 ConverterProcess::processId() const {
  return m_process->processId();
}

void ConverterProcess::terminate() {
  if (!isRunning()) {
    return;
  }
  m_process->terminate();
  // A tool that ignores the request must still end, or it would hold the output
  // folder and the machine for nothing.
  QTimer::singleShot(terminationGraceMs, m_process, [process = m_process] {
    if (process->state() != QProcess::NotRunning) {
      process->kill();
    }
  });
}

void ConverterProcess::kill() {
  if (isRunning()) {
    m_process->kill();
  }
}

void ConverterProcess::readAvailableOutput() {
  interpretDecoded(m_decoder.decodePiece(m_process->readAllStandardOutput()));
}

void ConverterProcess::interpretDecoded(const QString &text) {
  if (!text.isEmpty()) {
    handleOutput(text);
  }
}

void ConverterProcess::handleProcessFinished() {
  // The end is announced only once everything the tool wrote has been read and
  // interpreted, so the owner judges the run on its final step.
  readAvailableOutput();
  interpretDecoded(m_decoder.finish());
  if (!m_finishedEmitted) {
    m_finishedEmitted = true;
    emit finished();
  }
}

// --- Interpreting output ---------------------------------------------------

void ConverterProcess::handleOutput(const QString &chunk) {
  // A bar redrawn in place starts with a bare carriage return.
  const bool isProgressChunk =
      chunk.startsWith(QLatin1Char('\r')) && !chunk.startsWith(QLatin1StringView("\r\n"));
  const QString line = chunk.trimmed();
  if (isProgressChunk) {
    handleProgressChunk(line);
  } else {
    handleOrdinaryChunk(line);
  }
}

void ConverterProcess::handleProgressChunk(const QString &line) {
  const QRegularExpressionMatch match = progressPattern().match(line);
  bool percentReads = false;
  const qint64 percent = match.hasMatch() ? match.captured(1).toLongLong(&percentReads) : 0;
  if (percentReads) {
    if (startsWithAny(line, shownProgressLabels)) {
      setCurrentProgress(StepProgress{line.left(line.indexOf(QLatin1Char(':'))), match.captured(2),
                                      float(double(percent) / 100.0)});
    } else {
      setCurrentProgress(std::nullopt);
    }
  }
  Logger::shared().append(line, LogLevel::progress);
}

void ConverterProcess::handleOrdinaryChunk(const QString &line) {
  for (const StepMarker &marker : stepMarkers()) {
    const QRegularExpressionMatch match = marker.pattern.match(line);
    if (match.hasMatch()) {
      setCurrentProgress(std::nullopt);
      if (const std::optional<Step> step = marker.stepOf(match)) {
        setCurrentStep(*step);
      }
      Logger::shared().log(line);
      return;
    }
  }
  if (startsWithAny(line, argumentErrorPrefixes)) {
    writeStandardOutputLine(line);
    return;
  }
  setCurrentProgress(std::nullopt);
  Logger::shared().log(line);
}

void ConverterProcess::setCurrentStep(Step step) {
  if (m_currentStep != step) {
    m_currentStep = step;
    emit currentStepChanged();
  }
}

void ConverterProcess::setCurrentProgress(std::optional<StepProgress> progress) {
  if (m_currentProgress != progress) {
    m_currentProgress = std::move(progress);
    emit currentProgressChanged();
  }
}

// --- Presentation ----------------------------------------------------------

QString ConverterProcess::StepProgress::description() const {
  return step + QLatin1Char('.') + etaString;
}

QString ConverterProcess::description(Step step) {
  switch (step) {
  case Step::initialize:
    return QStringLiteral("Initialize");
  case Step::loadEmbeddings:
    return QStringLiteral("Load embeddings");
  case Step::convertVaeEncoder:
    return QStringLiteral("Convert Encoder");
  case Step::convertVaeDecoder:
    return QStringLiteral("Convert Decoder");
  case Step::convertUnet:
    return QStringLiteral("Convert Unet");
  case Step::convertTextEncoder:
    return QStringLiteral("Convert Text encoder");
  case Step::convertSafetyChecker:
    return QStringLiteral("Convert Safety checker");
  case Step::convertAdapter:
    return QStringLiteral("Convert T2IAdapter");
  case Step::convertControlNet:
    return QStringLiteral("Convert ControlNet");
  case Step::compressOutput:
    return QStringLiteral("Compress");
  case Step::cleanUp:
    return QStringLiteral("Clean up");
  case Step::done:
    return QStringLiteral("Done");
  }
  Q_UNREACHABLE();
}

std::optional<ConverterProcess::Step> ConverterProcess::stepFromValue(int value) {
  if (value < int(Step::initialize) || value > int(Step::done)) {
    return std::nullopt;
  }
  return Step(value);
}

QString ConverterProcess::stepDescription(int step) {
  const std::optional<Step> known = stepFromValue(step);
  return known ? description(*known) : QString();
}

QList<int> ConverterProcess::stepValues() const {
  QList<int> values;
  for (Step step : m_steps) {
    values << int(step);
  }
  return values;
}

double ConverterProcess::progressPercentage() const {
  return m_currentProgress ? double(m_currentProgress->percentage) : 0.0;
}

QString ConverterProcess::progressText() const {
  return m_currentProgress ? m_currentProgress->description() : QString();
}
