#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "WorkflowSettings.h"
#include "engine/ConversionOptions.h"
#include "engine/ConverterProcess.h"
#include "workflows/RunOutcome.h"

class SettingsStore;
class WorkflowServices;
class Logger;
struct ConverterCommand;
struct SharedChoices;

// The settings every workflow has; the identifier and compression are stored
// under keys of the workflow's own.
#define BREVANTO_CONVERSION_SETTINGS(SETTING, LOCATION, OPTION)                                    \
  LOCATION(outputLocation, setOutputLocation, "output_location")                                   \
  OPTION(computeUnits, setComputeUnits, "compute_units", ComputeUnits,                             \
         ComputeUnits::cpuAndNeuralEngine, ComputeUnits::cpuAndNeuralEngine)                       \
  OPTION(outputSize, setOutputSize, "output_size", OutputSize, OutputSize::variable,               \
         OutputSize::variable)                                                                     \
  SETTING(customWidth, setCustomWidth, "custom_size_width", qint64, 512)                           \
  SETTING(customHeight, setCustomHeight, "custom_size_height", qint64, 512)                        \
  SETTING(huggingfaceIdentifier, setHuggingfaceIdentifier, m_keys.huggingfaceIdentifier, QString,  \
          QString())                                                                               \
  OPTION(compression, setCompression, m_keys.compression, Compression, Compression::fullSize,      \
         Compression::fullSize)

// What every conversion workflow shares: the run state a screen turns into
// alerts and toolbar state, the settings common to all screens, and starting
// and stopping a run. A subclass names its own keys and builds its run.
//
// Settings live in the SettingsStore of the workflow's services (see
// WorkflowServices). A setter only writes the store; every workflow hears the
// store's announcement and emits its notify signals, so a shared setting changed
// on one screen refreshes all of them at once.
class ConversionWorkflow : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  QML_UNCREATABLE("Use one of the conversion workflows")

  Q_PROPERTY(bool showSuccess READ showSuccess WRITE setShowSuccess NOTIFY showSuccessChanged)
  Q_PROPERTY(
      bool isCoreMLError READ isCoreMLError WRITE setIsCoreMLError NOTIFY isCoreMLErrorChanged)
  Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
  Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY errorChanged)
  Q_PROPERTY(ConverterProcess *process READ process NOTIFY processChanged)
  Q_PROPERTY(bool showOutputPicker READ showOutputPicker WRITE setShowOutputPicker NOTIFY
                 showOutputPickerChanged)
  Q_PROPERTY(bool showFailure READ showFailure WRITE setShowFailure NOTIFY failureChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureChanged)
  Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY failureChanged)
  Q_PROPERTY(qint64 minimumCustomSize READ minimumCustomSize CONSTANT)
  // Whether the system can compress weights, as the workflow's services say.
  Q_PROPERTY(bool compressionSupported READ compressionSupported CONSTANT)

  BREVANTO_CONVERSION_SETTINGS(BREVANTO_SETTING_MEMBERS, BREVANTO_LOCATION_MEMBERS,
                               BREVANTO_OPTION_MEMBERS)
  Q_PROPERTY(bool usesCpuAndGPU READ usesCpuAndGPU NOTIFY computeUnitsChanged)
  Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
  Q_PROPERTY(
      QUrl convertedModelLocation READ convertedModelLocation NOTIFY convertedModelLocationChanged)

public:
  // The settings of a workflow that are its own rather than shared.
  struct OwnKeys {
    QString huggingfaceIdentifier;
    QString compression;
  };

  ~ConversionWorkflow() override;

  // Run state.
  bool showSuccess() const { return m_showSuccess; }
  void setShowSuccess(bool show);
  bool isCoreMLError() const { return m_isCoreMLError; }
  void setIsCoreMLError(bool isCoreMLError);
  // Empty while there is no error to show.
  QString error() const { return m_error; }
  void setError(const QString &error);
  bool showError() const { return !m_error.isEmpty(); }
  // Dismissing clears the error and then the Core ML flag; raising does nothing.
  void setShowError(bool show);
  // Present exactly while a run is in progress.
  ConverterProcess *process() const { return m_process; }
  bool showOutputPicker() const { return m_showOutputPicker; }
  void setShowOutputPicker(bool show);
  // A run that ended without converting and that the user did not stop: why,
  // and the last error the converter reported (empty when it reported none).
  bool showFailure() const { return !m_failureMessage.isEmpty(); }
  // Dismissing clears the failure; raising does nothing.
  void setShowFailure(bool show);
  QString failureMessage() const { return m_failureMessage; }
  QString failureDetail() const { return m_failureDetail; }

  bool compressionSupported() const;

  // The smallest custom width or height a conversion accepts.
  static constexpr qint64 minimumCustomSize() { return 128; }
  // "Model", "ControlNet" or "T2IAdapter": the kind of conversion, for the log.
  virtual QString conversionKind() const = 0;

  bool usesCpuAndGPU() const { return computeUnits() == ComputeUnits::cpuAndGPU; }
  virtual bool isReady() const = 0;
  // The folder a successful run leaves inside the output folder, or the output
  // folder itself when the input that names it is missing; empty without an
  // output folder.
  QUrl convertedModelLocation() const;

  // Builds the run the current settings describe, without launching it. Throws
  // ConverterError (an ArgumentError for a missing input).
  virtual std::unique_ptr<ConverterProcess> buildProcess() const = 0;

  // Whether a chosen or dropped location can be handed to the converter; when
  // it cannot, the problem becomes the error on show.
  Q_INVOKABLE bool acceptsLocation(const QUrl &location);

  // Never throws: every failure ends up in error, isCoreMLError or
  // showOutputPicker. Does nothing while a run is in progress.
  Q_INVOKABLE void start();
  // Ends the run in progress, if any; the tool is killed if it ignores the
  // request to end.
  Q_INVOKABLE void stop();
  // The command line the current settings would run, quoted for a POSIX shell;
  // empty when they describe no run.
  Q_INVOKABLE QString commandLine() const;

  // The message shown when the Core ML compiler cannot be launched.
  QString coreMLCompilerMissingMessage() const;

  // A workflow created by QML takes the services offered to its engine.
  void classBegin() override;
  void componentComplete() override {}

signals:
  void showSuccessChanged();
  void isCoreMLErrorChanged();
  void errorChanged();
  void processChanged();
  void showOutputPickerChanged();
  // Re-announces the step or progress of the run in progress.
  void progressChanged();
  void failureChanged();
  // Every run that was launched ends with this, once, whatever ended it except
  // quitting the application.
  void runEnded(const RunOutcome &outcome);

  void isReadyChanged();
  void convertedModelLocationChanged();

protected:
  // Without services (nullptr) the workflow must be created by QML, which hands
  // them over in classBegin().
  ConversionWorkflow(OwnKeys keys, WorkflowServices *services, QObject *parent);

  // Emits the notify signals behind a changed setting; true when the key is one
  // of this workflow's inputs. Subclasses handle their own keys, then defer here.
  virtual bool announceSetting(const QString &key);
  // The name of the converted folder inside the output folder; empty when the
  // input it comes from is missing.
  virtual QString convertedModelName() const;

  // What the declared settings read and write through.
  static QString settingKey(const char *key) { return QString::fromLatin1(key); }
  static const QString &settingKey(const QString &key) { return key; }
  bool settingValue(const QString &key, bool fallback) const;
  qint64 settingValue(const QString &key, qint64 fallback) const;
  QString settingValue(const QString &key, const QString &fallback) const;
  std::optional<QUrl> settingLocation(const QString &key) const;
  void storeSetting(const QString &key, bool value);
  void storeSetting(const QString &key, qint64 value);
  void storeSetting(const QString &key, const QString &value);
  void storeSettingLocation(const QString &key, const std::optional<QUrl> &location);
  SettingsStore &settings() const;
  Logger &logger() const;
  // The run of a command with the services' converter and log.
  std::unique_ptr<ConverterProcess> runOf(const ConverterCommand &command) const;

  // Fills in the choices every kind of conversion takes the same way.
  void fillSharedChoices(SharedChoices &choices) const;

private:
  void useServices(WorkflowServices &services);
  std::optional<qint64> customWidthArgument() const;
  std::optional<qint64> customHeightArgument() const;
  bool variableSizeArgument() const;

  void settingChanged(const QString &key);
  void launch(std::unique_ptr<ConverterProcess> run);
  void runFinished(ConverterProcess *run);
  void reportMissingInput(Converter::MissingInput missing);
  void reportUnexpectedError(const QString &description);
  void setFailure(const QString &message, const QString &detail);
  QString customSizeProblem() const;
  void endEveryRun();
  void destroyRuns();

  const OwnKeys m_keys;
  WorkflowServices *m_services = nullptr;
  bool m_showSuccess = false;
  bool m_isCoreMLError = false;
  QString m_error;
  bool m_showOutputPicker = false;
  QString m_failureMessage;
  QString m_failureDetail;
  ConverterProcess *m_process = nullptr;
};
