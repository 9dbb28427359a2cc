#pragma once

#include "LoRAListModel.h"
#include "LocalOriginWorkflow.h"

// Which modules to convert and how. A stored conditioning text that is not
// recognised reads as none, although a missing one reads as both.
#define BREVANTO_MODEL_SETTINGS(SETTING, LOCATION, OPTION, FLAG)                                   \
  FLAG(convertUnet, setConvertUnet, "convert_unet", true)                                          \
  SETTING(chunkUnet, setChunkUnet, "chunk_unet", bool, false)                                      \
  OPTION(conditioningSupport, setConditioningSupport, "conditioning_support", ConditioningSupport, \
         ConditioningSupport::both, ConditioningSupport::none)                                     \
  FLAG(convertTextEncoder, setConvertTextEncoder, "convert_text_encoder", true)                    \
  SETTING(loadEmbeddings, setLoadEmbeddings, "load_embeddings", bool, false)                       \
  LOCATION(embeddingsLocation, setEmbeddingsLocation, "embeddings_location")                       \
  FLAG(convertVaeEncoder, setConvertVaeEncoder, "convert_vae_encoder", true)                       \
  FLAG(convertVaeDecoder, setConvertVaeDecoder, "convert_vae_decoder", true)                       \
  FLAG(convertSafetyChecker, setConvertSafetyChecker, "convert_safety_checker", false)             \
  FLAG(precisionFull, setPrecisionFull, "precision_full", false)                                   \
  FLAG(disableCfg, setDisableCfg, "disable_cfg", false)

// The workflow behind the model conversion screen: which modules to convert and
// how, from a Hugging Face identifier, a diffusers folder or a checkpoint.
class ConvertModelViewModel : public LocalOriginWorkflow {
  Q_OBJECT
  QML_ELEMENT

  BREVANTO_MODEL_SETTINGS(BREVANTO_SETTING_MEMBERS, BREVANTO_LOCATION_MEMBERS,
                          BREVANTO_OPTION_MEMBERS, BREVANTO_FLAG_MEMBERS)
  Q_PROPERTY(bool chunkUnetAvailable READ chunkUnetAvailable NOTIFY chunkUnetAvailableChanged)
  Q_PROPERTY(LoRAListModel *loRAsToMerge READ loRAsToMerge CONSTANT)

public:
  QString conversionKind() const override { return tr("Model", "kind of conversion"); }
  // For QML, which hands over the services offered to its engine.
  explicit ConvertModelViewModel(QObject *parent = nullptr);
  explicit ConvertModelViewModel(WorkflowServices &services, QObject *parent = nullptr);

  // Chunking needs the Unet and cannot be combined with variable sizes on CPU
  // and GPU; judged on the typed values, so unrecognised texts use fallbacks.
  bool chunkUnetAvailable() const;
  LoRAListModel *loRAsToMerge() const { return m_loRAsToMerge; }

  // Set the five module toggles together; chunking stays as it is.
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void selectNone();

  bool isReady() const override;
  std::unique_ptr<ConverterProcess> buildProcess() const override;

signals:
  void chunkUnetAvailableChanged();

protected:
  bool announceSetting(const QString &key) override;

private:
  ConvertModelViewModel(WorkflowServices *services, QObject *parent);
  bool announceModelSetting(const QString &key);
  void setModules(bool convert);
  bool anyModuleSelected() const;

  LoRAListModel *m_loRAsToMerge;
};
