/*
 * Holds the settings of a model conversion and translates them into the choices of a converter
 * command. The settings macro from the header is expanded again here, once to copy plain flags
 * into the choices and once to announce changed keys, so a new row reaches both places. Settings
 * that depend on one another are combined by hand in buildProcess.
 */
#include "ConvertModelViewModel.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"

#include <utility>

ConvertModelViewModel::ConvertModelViewModel(QObject *parent)
    : ConvertModelViewModel(nullptr, parent) {}

ConvertModelViewModel::ConvertModelViewModel(WorkflowServices &services, QObject *parent)
    : ConvertModelViewModel(&services, parent) {}

// The list is parented to this object, which therefore deletes it; the pointer stays the same for
// the object's lifetime, as its CONSTANT property requires.
ConvertModelViewModel::ConvertModelViewModel(WorkflowServices *services, QObject *parent)
    : LocalOriginWorkflow({QStringLiteral("huggingface_identifier"), QStringLiteral("compression")},
                          {QStringLiteral("model_origin"), QStringLiteral("diffusers_location"),
                           QStringLiteral("checkpoint_location")},
                          services, parent),
      m_loRAsToMerge(new LoRAListModel(this)) {}

bool ConvertModelViewModel::chunkUnetAvailable() const {
  return convertUnet() && !(outputSize() == OutputSize::variable && usesCpuAndGPU());
}

void ConvertModelViewModel::selectAll() {
  setModules(true);
}

void ConvertModelViewModel::selectNone() {
  setModules(false);
}

void ConvertModelViewModel::setModules(bool convert) {
  setConvertUnet(convert);
  setConvertTextEncoder(convert);
  setConvertVaeEncoder(convert);
  setConvertVaeDecoder(convert);
  setConvertSafetyChecker(convert);
}

bool ConvertModelViewModel::anyModuleSelected() const {
  return convertUnet() || convertTextEncoder() || convertVaeEncoder() || convertVaeDecoder() ||
         convertSafetyChecker();
}

// A source alone is not enough: with all five modules off there is nothing to convert.
bool ConvertModelViewModel::isReady() const {
  return anyModuleSelected() && hasOriginInput();
}

std::unique_ptr<ConverterProcess> ConvertModelViewModel::buildProcess() const {
  const ConditioningSupport conditioning = conditioningSupport();
  ModelChoices choices;
  fillSourceChoices(choices);
  // Only the FLAG rows are passed on as they stand. The skipped rows, for chunking, conditioning
  // and embeddings, are worked out one by one below.
  BREVANTO_MODEL_SETTINGS(BREVANTO_SKIP_SETTING, BREVANTO_SKIP_SETTING, BREVANTO_SKIP_SETTING,
                          BREVANTO_PASS_FLAG)
  choices.chunkUnet = chunkUnet() && outputSize() != OutputSize::variable;
  // One setting becomes two switches: adapter gives true and false, both gives true and true, none
  // leaves the two off.
  choices.t2iAdapterSupport =
      conditioning == ConditioningSupport::adapter || conditioning == ConditioningSupport::both;
  choices.controlNetSupport =
      conditioning == ConditioningSupport::controlNet || conditioning == ConditioningSupport::both;
  // A location may stay stored while loading is turned off, so it is passed on only when the
  // toggle is on.
  choices.embeddingsLocation = loadEmbeddings() ? embeddingsLocation() : std::nullopt;
  choices.loRAsToMerge = m_loRAsToMerge->entries();
  return runOf(modelCommand(choices, compressionSupported()));
}

// The model's own keys are tried first, then those of the base. Availability of chunking also
// depends on output size and compute units, which are not among the model's rows, so the signal
// follows any recognised key.
bool ConvertModelViewModel::announceSetting(const QString &key) {
  const bool mine = announceModelSetting(key) || LocalOriginWorkflow::announceSetting(key);
  if (mine) {
    emit chunkUnetAvailableChanged();
  }
  return mine;
}

// Reaching the final return means no row matched, which lets announceSetting go on to the base
// class.
bool ConvertModelViewModel::announceModelSetting(const QString &key) {
  BREVANTO_MODEL_SETTINGS(BREVANTO_ANNOUNCE_SETTING, BREVANTO_ANNOUNCE_SETTING,
                          BREVANTO_ANNOUNCE_SETTING, BREVANTO_ANNOUNCE_SETTING)
  return false;
}
