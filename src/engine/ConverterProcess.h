#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "engine/Utf8StreamDecoder.h"

struct ConverterCommand;
struct ModelChoices;
struct ControlNetChoices;
struct AdapterChoices;

// One run of the converter tool: its command line, the steps it shows, and the
// step and progress it has reached according to the tool's output. Build it with
// forModel/forControlNet/forAdapter (include "engine/ConverterCommand.h" for the
// choice records), then start() it. A run serves one conversion only.
class ConverterProcess : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A conversion run is built by its workflow")
  Q_PROPERTY(QList<int> steps READ stepValues CONSTANT)
  Q_PROPERTY(int currentStep READ currentStepValue NOTIFY currentStepChanged)
  Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY currentProgressChanged)
  Q_PROPERTY(double progressPercentage READ progressPercentage NOTIFY currentProgressChanged)
  Q_PROPERTY(QString progressText READ progressText NOTIFY currentProgressChanged)

public:
  // Declaration order is the order of progress.
  enum class Step {
    initialize,
    loadEmbeddings,
    convertVaeEncoder,
    convertVaeDecoder,
    convertUnet,
    convertTextEncoder,
    convertSafetyChecker,
    convertAdapter,
    convertControlNet,
    compressOutput,
    cleanUp,
    done
  };
  Q_ENUM(Step)

  // Thrown by value by the builders when a required input is missing.
  enum class ArgumentError {
    noOutputLocation,
    noHuggingfaceIdentifier,
    noDiffusersLocation,
    noCheckpointLocation
  };
  Q_ENUM(ArgumentError)

  struct StepProgress {
    QString step;         // the progress line up to its first colon
    QString etaString;    // everything after the last bar, untrimmed
    float percentage = 0; // 42% is 0.42; not clamped
    // "<step>.<etaString>"
    QString description() const;
    bool operator==(const StepProgress &other) const = default;
  };

  // Throw ArgumentError for missing inputs, or ConverterError when the
  // converter is missing from the bundle or not executable.
  static std::unique_ptr<ConverterProcess> forModel(const ModelChoices &choices);
  static std::unique_ptr<ConverterProcess> forControlNet(const ControlNetChoices &choices);
  static std::unique_ptr<ConverterProcess> forAdapter(const AdapterChoices &choices);

  // Destroying a run whose tool still runs stops the tool first, waiting at
  // most the grace period before killing it.
  ~ConverterProcess() override;

  const QStringList &arguments() const { return m_arguments; }
  const QList<Step> &steps() const { return m_steps; }
  Step currentStep() const { return m_currentStep; }
  const std::optional<StepProgress> &currentProgress() const { return m_currentProgress; }

  // Logs "Starting python converter" and launches the tool; throws
  // ConverterError with the system's description when the launch fails.
  // Does nothing once the tool has been launched.
  void start();
  // Interprets one decoded chunk of the tool's output (public for tests).
  void handleOutput(const QString &chunk);
  bool isRunning() const;
  qint64 processId() const;
  // Asks the tool to end and kills it if it is still alive after a grace period.
  void terminate();
  void kill();

  static QString description(Step step);
  static std::optional<Step> stepFromValue(int value);
  Q_INVOKABLE static QString stepDescription(int step);

  QList<int> stepValues() const;
  int currentStepValue() const { return int(m_currentStep); }
  bool hasProgress() const { return m_currentProgress.has_value(); }
  double progressPercentage() const;
  QString progressText() const;

signals:
  void currentStepChanged();
  void currentProgressChanged();
  // Once, after the tool ended and every byte of its output was interpreted.
  void finished();

private:
  ConverterProcess(const ConverterCommand &command, const QString &converterPath);
  static std::unique_ptr<ConverterProcess> launchable(const ConverterCommand &command);

  void handleProgressChunk(const QString &line);
  void handleOrdinaryChunk(const QString &line);
  void setCurrentStep(Step step);
  void setCurrentProgress(std::optional<StepProgress> progress);

  void readAvailableOutput();
  void interpretDecoded(const QString &text);
  void handleProcessFinished();

  QStringList m_arguments;
  QList<Step> m_steps;
  Step m_currentStep = Step::initialize;
  std::optional<StepProgress> m_currentProgress;
  QProcess *m_process = nullptr;
  Utf8StreamDecoder m_decoder;
  bool m_launched = false;
  bool m_finishedEmitted = false;
};
