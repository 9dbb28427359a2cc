#include "ConvertModelViewModel.h"

#include "SettingsStore.h"
#include "engine/ConverterCommand.h"

#include <utility>

namespace {
const QString convertUnetKey = QStringLiteral("convert_unet");
const QString chunkUnetKey = QStringLiteral("chunk_unet");
const QString conditioningSupportKey = QStringLiteral("conditioning_support");
const QString convertTextEncoderKey = QStringLiteral("convert_text_encoder");
const QString loadEmbeddingsKey = QStringLiteral("load_embeddings");
const QString embeddingsLocationKey = QStringLiteral("embeddings_location");
const QString convertVaeEncoderKey = QStringLiteral("convert_vae_encoder");
const QString convertVaeDecoderKey = QStringLiteral("convert_vae_decoder");
const QString convertSafetyCheckerKey = QStringLiteral("convert_safety_checker");
const QString precisionFullKey = QStringLiteral("precision_full");
const QString disableCfgKey = QStringLiteral("disable_cfg");

SettingsStore &store() {
  return SettingsStore::shared();
}
} // namespace

ConvertModelViewModel::ConvertModelViewModel(QObject *parent)
    : LocalOriginWorkflow({QStringLiteral("huggingface_identifier"), QStringLiteral("compression")},
                          {QStringLiteral("model_origin"), QStringLiteral("diffusers_location"),
                           QStringLiteral("checkpoint_location")},
                          parent),
      m_loRAsToMerge(new LoRAListModel(this)) {}

bool ConvertModelViewModel::convertUnet() const {
  return store().boolean(convertUnetKey, true);
}

void ConvertModelViewModel::setConvertUnet(bool convert) {
  store().setBoolean(convertUnetKey, convert);
}

bool ConvertModelViewModel::chunkUnet() const {
  return store().boolean(chunkUnetKey, false);
}

void ConvertModelViewModel::setChunkUnet(bool chunk) {
  store().setBoolean(chunkUnetKey, chunk);
}

bool ConvertModelViewModel::chunkUnetAvailable() const {
  return convertUnet() && !(outputSize() == OutputSize::variable && usesCpuAndGPU());
}

QString ConvertModelViewModel::conditioningSupportString() const {
  return store().string(conditioningSupportKey, rawValue(ConditioningSupport::both));
}

void ConvertModelViewModel::setConditioningSupportString(const QString &raw) {
  store().setString(conditioningSupportKey, raw);
}

// An unrecognised text reads as none, although the default stored text is both.
ConditioningSupport ConvertModelViewModel::conditioningSupport() const {
  return parseConditioningSupport(conditioningSupportString()).value_or(ConditioningSupport::none);
}

void ConvertModelViewModel::setConditioningSupport(ConditioningSupport support) {
  setConditioningSupportString(rawValue(support));
}

void ConvertModelViewModel::setConditioningSupportCase(int value) {
  if (const auto support = caseFromInt(value, allConditioningSupports()))
    setConditioningSupport(*support);
}

bool ConvertModelViewModel::convertTextEncoder() const {
  return store().boolean(convertTextEncoderKey, true);
}

void ConvertModelViewModel::setConvertTextEncoder(bool convert) {
  store().setBoolean(convertTextEncoderKey, convert);
}

bool ConvertModelViewModel::loadEmbeddings() const {
  return store().boolean(loadEmbeddingsKey, false);
}

void ConvertModelViewModel::setLoadEmbeddings(bool load) {
  store().setBoolean(loadEmbeddingsKey, load);
}

std::optional<QUrl> ConvertModelViewModel::embeddingsLocation() const {
  return store().location(embeddingsLocationKey);
}

void ConvertModelViewModel::setEmbeddingsLocation(const std::optional<QUrl> &location) {
  store().setLocation(embeddingsLocationKey, location);
}

void ConvertModelViewModel::setEmbeddingsLocationUrl(const QUrl &url) {
  setEmbeddingsLocation(url.isEmpty() ? std::nullopt : std::optional(url));
}

bool ConvertModelViewModel::convertVaeEncoder() const {
  return store().boolean(convertVaeEncoderKey, true);
}

void ConvertModelViewModel::setConvertVaeEncoder(bool convert) {
  store().setBoolean(convertVaeEncoderKey, convert);
}

bool ConvertModelViewModel::convertVaeDecoder() const {
  return store().boolean(convertVaeDecoderKey, true);
}

void ConvertModelViewModel::setConvertVaeDecoder(bool convert) {
  store().setBoolean(convertVaeDecoderKey, convert);
}

bool ConvertModelViewModel::convertSafetyChecker() const {
  return store().boolean(convertSafetyCheckerKey, false);
}

void ConvertModelViewModel::setConvertSafetyChecker(bool convert) {
  store().setBoolean(convertSafetyCheckerKey, convert);
}

bool ConvertModelViewModel::precisionFull() const {
  return store().boolean(precisionFullKey, false);
}

void ConvertModelViewModel::setPrecisionFull(bool full) {
  store().setBoolean(precisionFullKey, full);
}

bool ConvertModelViewModel::disableCfg() const {
  return store().boolean(disableCfgKey, false);
}

void ConvertModelViewModel::setDisableCfg(bool disable) {
  store().setBoolean(disableCfgKey, disable);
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

bool ConvertModelViewModel::isReady() const {
  return anyModuleSelected() && hasOriginInput();
}

std::unique_ptr<ConverterProcess> ConvertModelViewModel::buildProcess() const {
  const ConditioningSupport conditioning = conditioningSupport();
  ModelChoices choices;
  fillSourceChoices(choices);
  choices.convertUnet = convertUnet();
  choices.chunkUnet = chunkUnet() && outputSize() != OutputSize::variable;
  choices.t2iAdapterSupport =
      conditioning == ConditioningSupport::adapter || conditioning == ConditioningSupport::both;
  choices.controlNetSupport =
      conditioning == ConditioningSupport::controlNet || conditioning == ConditioningSupport::both;
  choices.convertTextEncoder = convertTextEncoder();
  choices.embeddingsLocation = loadEmbeddings() ? embeddingsLocation() : std::nullopt;
  choices.convertVaeEncoder = convertVaeEncoder();
  choices.convertVaeDecoder = convertVaeDecoder();
  choices.convertSafetyChecker = convertSafetyChecker();
  choices.precisionFull = precisionFull();
  choices.disableCfg = disableCfg();
  choices.loRAsToMerge = m_loRAsToMerge->entries();
  return ConverterProcess::forModel(choices);
}

bool ConvertModelViewModel::announceSetting(const QString &key) {
  using Announcement = void (ConvertModelViewModel::*)();
  static const QList<std::pair<QString, Announcement>> announcements = {
      {convertUnetKey, &ConvertModelViewModel::convertUnetChanged},
      {chunkUnetKey, &ConvertModelViewModel::chunkUnetChanged},
      {conditioningSupportKey, &ConvertModelViewModel::conditioningSupportChanged},
      {convertTextEncoderKey, &ConvertModelViewModel::convertTextEncoderChanged},
      {loadEmbeddingsKey, &ConvertModelViewModel::loadEmbeddingsChanged},
      {embeddingsLocationKey, &ConvertModelViewModel::embeddingsLocationChanged},
      {convertVaeEncoderKey, &ConvertModelViewModel::convertVaeEncoderChanged},
      {convertVaeDecoderKey, &ConvertModelViewModel::convertVaeDecoderChanged},
      {convertSafetyCheckerKey, &ConvertModelViewModel::convertSafetyCheckerChanged},
      {precisionFullKey, &ConvertModelViewModel::precisionFullChanged},
      {disableCfgKey, &ConvertModelViewModel::disableCfgChanged},
  };
  bool mine = false;
  for (const auto &[announcedKey, announce] : announcements) {
    if (announcedKey == key) {
      (this->*announce)();
      mine = true;
    }
  }
  mine = mine || LocalOriginWorkflow::announceSetting(key);
  if (mine)
    emit chunkUnetAvailableChanged();
  return mine;
}
