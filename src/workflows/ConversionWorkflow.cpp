/*
 * Turns the stored settings into a converter run and follows it to its end. start() makes its
 * checks, the subclass builds the run, launch() connects and starts it, and runFinished() reports
 * the outcome. m_process only points at the run on screen; ownership lies in the object tree,
 * where a stopped run remains as a child until its tool has ended. Settings, tools and log are
 * reached through m_services, which must be set by the constructor or classBegin() before any of
 * them is used.
 */
#include "ConversionWorkflow.h"

#include "PlatformWording.h"
#include "SettingsStore.h"
#include "WorkflowServices.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"
#include "engine/ExternalTools.h"
#include "engine/LocationPath.h"
#include "engine/ShellQuote.h"
#include "log/Logger.h"
#include "log/StandardOutputWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTime>
#include <exception>
#include <utility>

namespace {
void writeLine(const QString &line) {
  StandardOutputWriter::shared().writeLine(line);
}
} // namespace

ConversionWorkflow::ConversionWorkflow(OwnKeys keys, WorkflowServices *services, QObject *parent)
    : QObject(parent), m_keys(std::move(keys)) {
  if (services != nullptr) {
    useServices(*services);
  }
  // Quitting ends every run of this workflow, not only the one on screen.
  if (QCoreApplication *application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &ConversionWorkflow::endEveryRun);
  }
}

// No announcement here: observers must not read a half-destroyed workflow.
ConversionWorkflow::~ConversionWorkflow() {
  m_process = nullptr;
  // Left to the QObject destructor, the runs would be deleted one by one without first killing all
  // their tools together.
  destroyRuns();
}

void ConversionWorkflow::classBegin() {
  // Services given to the constructor take precedence. Calling useServices() twice would also
  // connect settingChanged() twice and announce each change twice.
  if (m_services == nullptr) {
    useServices(WorkflowServices::offeredTo(*this));
  }
}

void ConversionWorkflow::useServices(WorkflowServices &services) {
  m_services = &services;
  // settings() goes through m_services, so the pointer has to be set first.
  connect(&settings(), &SettingsStore::valueChanged, this, &ConversionWorkflow::settingChanged);
}

QString ConversionWorkflow::coreMLCompilerMissingMessage() const {
  return PlatformWording().coreMLCompilerMissingMessage(m_services->tools().xcrunPath);
}

bool ConversionWorkflow::compressionSupported() const {
  return m_services->compressionSupported();
}

// Run state

void ConversionWorkflow::setShowSuccess(bool show) {
  if (m_showSuccess == show) {
    return;
  }
  m_showSuccess = show;
  emit showSuccessChanged();
}

void ConversionWorkflow::setIsCoreMLError(bool isCoreMLError) {
  if (m_isCoreMLError == isCoreMLError) {
    return;
  }
  m_isCoreMLError = isCoreMLError;
  emit isCoreMLErrorChanged();
}

void ConversionWorkflow::setError(const QString &error) {
  if (m_error == error) {
    return;
  }
  m_error = error;
  emit errorChanged();
}

void ConversionWorkflow::setShowError(bool show) {
  if (show) {
    // Whether an error shows is derived from its text, so there is nothing to raise without one.
    return;
  }
  // Observers of errorChanged() still see the old Core ML flag at this point.
  setError(QString());
  setIsCoreMLError(false);
}

void ConversionWorkflow::setShowFailure(bool show) {
  if (!show) {
    setFailure(QString(), QString());
  }
}

void ConversionWorkflow::setFailure(const QString &message, const QString &detail) {
  if (m_failureMessage == message && m_failureDetail == detail) {
    return;
  }
  // Both texts are replaced before the one signal they share, so an observer never pairs a new
  // message with an old detail.
  m_failureMessage = message;
  m_failureDetail = detail;
  emit failureChanged();
}

void ConversionWorkflow::setShowOutputPicker(bool show) {
  if (m_showOutputPicker == show) {
    return;
  }
  m_showOutputPicker = show;
  emit showOutputPickerChanged();
}

// Declared settings

SettingsStore &ConversionWorkflow::settings() const {
  return m_services->settings();
}

Logger &ConversionWorkflow::logger() const {
  return m_services->logger();
}

std::unique_ptr<ConverterProcess> ConversionWorkflow::runOf(const ConverterCommand &command) const {
  return ConverterProcess::forCommand(command, m_services->tools(), logger());
}

bool ConversionWorkflow::settingValue(const QString &key, bool fallback) const {
  return settings().boolean(key, fallback);
}

qint64 ConversionWorkflow::settingValue(const QString &key, qint64 fallback) const {
  return settings().integer(key, fallback);
}

QString ConversionWorkflow::settingValue(const QString &key, const QString &fallback) const {
  return settings().string(key, fallback);
}

std::optional<QUrl> ConversionWorkflow::settingLocation(const QString &key) const {
  return settings().location(key);
}

void ConversionWorkflow::storeSetting(const QString &key, bool value) {
  settings().setBoolean(key, value);
}

void ConversionWorkflow::storeSetting(const QString &key, qint64 value) {
  settings().setInteger(key, value);
}

void ConversionWorkflow::storeSetting(const QString &key, const QString &value) {
  settings().setString(key, value);
}

void ConversionWorkflow::storeSettingLocation(const QString &key,
                                              const std::optional<QUrl> &location) {
  settings().setLocation(key, location);
}

// Derived values

QUrl ConversionWorkflow::convertedModelLocation() const {
  const std::optional<QUrl> output = outputLocation();
  if (!output) {
    return {};
  }
  const QString name = convertedModelName();
  if (name.isEmpty()) {
    return *output;
  }
  // With the output folder /tmp/out and the identifier owner/model this gives
  // /tmp/out/owner_model.
  return QUrl::fromLocalFile(QDir(output->toLocalFile()).filePath(name));
}

QString ConversionWorkflow::convertedModelName() const {
  // The slash would otherwise make two nested folders of one identifier.
  return huggingfaceIdentifier().replace(QLatin1Char('/'), QLatin1Char('_'));
}

std::optional<qint64> ConversionWorkflow::customWidthArgument() const {
  // Both conditions must hold. A stored width of 100 is ignored while the compute units are
  // cpuAndNeuralEngine, and customSizeProblem() then has no objection to it either.
  if (outputSize() == OutputSize::custom && usesCpuAndGPU()) {
    return customWidth();
  }
  return std::nullopt;
}

std::optional<qint64> ConversionWorkflow::customHeightArgument() const {
  if (outputSize() == OutputSize::custom && usesCpuAndGPU()) {
    return customHeight();
  }
  return std::nullopt;
}

bool ConversionWorkflow::variableSizeArgument() const {
  // The default settings pair a variable size with cpuAndNeuralEngine, which gives false here.
  return outputSize() == OutputSize::variable && usesCpuAndGPU();
}

void ConversionWorkflow::fillSharedChoices(SharedChoices &choices) const {
  choices.outputLocation = outputLocation();
  choices.huggingfaceIdentifier = huggingfaceIdentifier();
  choices.computeUnits = computeUnits();
  // Sizes come from the argument helpers rather than the raw settings, so the run gets the values
  // that customSizeProblem() checked.
  choices.customWidth = customWidthArgument();
  choices.customHeight = customHeightArgument();
  choices.variableSize = variableSizeArgument();
  choices.compression = compression();
}

// Announcements

void ConversionWorkflow::settingChanged(const QString &key) {
  if (!announceSetting(key)) {
    return;
  }
  // Both values are derived from several settings, so they are announced again for every key the
  // workflow uses, even if the result stays the same.
  emit isReadyChanged();
  emit convertedModelLocationChanged();
}

bool ConversionWorkflow::announceSetting(const QString &key) {
  // Expands over the shared list of settings, so an entry added there is announced without a
  // change here.
  BREVANTO_CONVERSION_SETTINGS(BREVANTO_ANNOUNCE_SETTING, BREVANTO_ANNOUNCE_SETTING,
                               BREVANTO_ANNOUNCE_SETTING)
  return false;
}

// Chosen locations

bool ConversionWorkflow::acceptsLocation(const QUrl &location) {
  const QString problem = LocationPath::representationProblem(location);
  if (problem.isEmpty()) {
    return true;
  }
  writeLine(problem);
  setError(problem);
  return false;
}

// Runs

void ConversionWorkflow::start() {
  // Only the run on screen blocks a new one. After stop() the pointer is null, so another run may
  // start while the stopped tool is still ending.
  if (m_process) {
    return;
  }
  // What another process wrote reaches the screen before the run reads it.
  settings().flush();
  try {
    if (!m_services->tools().probeCoreMLCompiler(logger())) {
      // The flag comes first so an observer of the error already sees it.
      setIsCoreMLError(true);
      setError(coreMLCompilerMissingMessage());
      return;
    }
    if (const QString problem = customSizeProblem(); !problem.isEmpty()) {
      setError(problem);
      return;
    }
    launch(buildProcess());
  } catch (const ArgumentError &error) {
    // Handled apart from other exceptions so that a missing input leads to a prompt for it rather
    // than to the exception's text.
    reportMissingInput(error.missing());
  } catch (const std::exception &error) {
    reportUnexpectedError(QString::fromUtf8(error.what()));
  } catch (...) {
    reportUnexpectedError(QString());
  }
}

void ConversionWorkflow::launch(std::unique_ptr<ConverterProcess> run) {
  // The plain pointer stays valid while ownership moves from the unique_ptr to the object tree
  // below.
  ConverterProcess *const launched = run.get();
  const auto reannounce = [this, launched] {
    // Keeps a stopped run that is still ending from refreshing the screen. Changes during
    // launched->start() are skipped too, as m_process is not set yet; processChanged() follows for
    // them.
    if (launched == m_process) {
      emit progressChanged();
    }
  };
  connect(launched, &ConverterProcess::currentStepChanged, this, reannounce);
  connect(launched, &ConverterProcess::runningStepChanged, this, reannounce);
  connect(launched, &ConverterProcess::currentProgressChanged, this, reannounce);
  // The handler knows its own run, so a stopped run that ends late never
  // judges or stops a run started since.
  connect(launched, &ConverterProcess::finished, this, [this, launched] { runFinished(launched); });
  // Lines of runs going at once interleave in the shared log; this one says whose follow.
  logger().append(
      tr("%1 conversion started at %2")
          .arg(conversionKind(), QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))),
      LogLevel::info);
  // The unique_ptr still owns the run here, so if starting throws, the run is destroyed and
  // m_process stays null.
  launched->start();
  // A stopped run stays a child until its tool has ended and been reaped.
  launched->setParent(this);
  // The parent set above owns the run from now on, so giving up the unique_ptr leaks nothing.
  m_process = run.release();
  emit processChanged();
}

void ConversionWorkflow::runFinished(ConverterProcess *run) {
  // Taken once, so the log line, the alert and runEnded() all describe the same ending.
  const RunOutcome outcome = RunOutcome::of(*run);
  const bool failed = outcome.result == RunOutcome::Result::failed;
  logger().append(outcome.closingLine(conversionKind()), failed ? LogLevel::error : LogLevel::info);
  // A result that is neither success nor failure, such as a stop by the user, raises no alert.
  if (outcome.result == RunOutcome::Result::succeeded) {
    setShowSuccess(true);
  } else if (failed) {
    setFailure(outcome.cause(), outcome.ending.lastError);
  }
  // False for a stopped run: stop() has cleared the pointer, or it already names a newer run that
  // must stay.
  if (run == m_process) {
    m_process = nullptr;
    emit processChanged();
  }
  // The pointer has been cleared by now if it named this run, so a handler can call start() at
  // once without being turned away.
  emit runEnded(outcome);
  // Deferred because the run is still emitting its finished signal.
  run->deleteLater();
}

QString ConversionWorkflow::commandLine() const {
  try {
    // Built only to read its program and arguments; it is never started and is destroyed on
    // return.
    const std::unique_ptr<ConverterProcess> run = buildProcess();
    return shellCommandLine(QStringList{run->program()} + run->arguments());
  } catch (...) {
    // Unlike start(), this reports nothing, so asking for the command line with an input missing
    // raises no alert.
    return {};
  }
}

void ConversionWorkflow::stop() {
  if (!m_process) {
    return;
  }
  // Cleared before terminate(), so anything the run signals from here on counts as coming from a
  // stopped run and processChanged() is emitted once. The object itself lives on as a child until
  // runFinished() disposes of it.
  ConverterProcess *const stopped = std::exchange(m_process, nullptr);
  stopped->terminate();
  emit processChanged();
}

// A hand-edited size below the fields' minimum would reach the converter as it
// stands; the run is refused so the screen and the run never disagree.
QString ConversionWorkflow::customSizeProblem() const {
  const auto tooSmall = [](const QString &field, std::optional<qint64> size) {
    // An absent size passes, as does 128 itself. A width of 100 gives "Width must be at least 128;
    // it is 100."
    return size && *size < minimumCustomSize() ? tr("%1 must be at least %2; it is %3.")
                                                     .arg(field)
                                                     .arg(minimumCustomSize())
                                                     .arg(*size)
                                               : QString();
  };
  const QString width = tooSmall(tr("Width"), customWidthArgument());
  // One problem is shown at a time: the height is examined only when the width is acceptable.
  return width.isEmpty() ? tooSmall(tr("Height"), customHeightArgument()) : width;
}

void ConversionWorkflow::reportMissingInput(Converter::MissingInput missing) {
  switch (missing) {
  case Converter::MissingInput::noOutputLocation:
    // A missing output folder opens the picker instead of showing an error.
    setShowOutputPicker(true);
    break;
  case Converter::MissingInput::noHuggingfaceIdentifier:
    setError(tr("Enter a valid identifier"));
    break;
  case Converter::MissingInput::noDiffusersLocation:
  case Converter::MissingInput::noCheckpointLocation:
    setError(tr("Enter a valid location"));
    break;
  }
}

void ConversionWorkflow::reportUnexpectedError(const QString &description) {
  // Line breaks and repeated spaces become single spaces, so the text fits on one line. A
  // description of white space alone ends up empty and gets the general sentence.
  QString text = description.simplified();
  if (text.isEmpty()) {
    text = tr("The conversion could not be started because of an unexpected error.");
  }
  writeLine(text);
  setError(text);
  // Ends the run if the exception came after m_process was set; otherwise it does nothing.
  stop();
}

void ConversionWorkflow::endEveryRun() {
  if (m_process) {
    // Cleared and announced before the runs are destroyed, so observers can let go of the pointer
    // while the run still exists.
    m_process = nullptr;
    emit processChanged();
  }
  destroyRuns();
}

// Destroying a run kills and reaps its tool, so nothing outlives the workflow
// or the application.
void ConversionWorkflow::destroyRuns() {
  // The children include stopped runs that m_process no longer names.
  const QList<ConverterProcess *> runs =
      findChildren<ConverterProcess *>(Qt::FindDirectChildrenOnly);
  // Quitting must not wait out a grace period per tool: every tool is killed at
  // once, so destroying its run only reaps it.
  for (ConverterProcess *run : runs) {
    // Without this, the end of a killed run would reach runFinished(), which would log it, might
    // raise an alert and would emit runEnded() during the teardown.
    disconnect(run, nullptr, this, nullptr);
    run->kill();
  }
  // A deleted run removes itself from its parent's children, so it is not deleted a second time
  // with the workflow.
  qDeleteAll(runs);
}
