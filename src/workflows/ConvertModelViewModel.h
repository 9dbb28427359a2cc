#pragma once

#include "LoRAListModel.h"
#include "LocalOriginWorkflow.h"

// The workflow behind the model conversion screen: which modules to convert and
// how, from a Hugging Face identifier, a diffusers folder or a checkpoint.
class ConvertModelViewModel : public LocalOriginWorkflow {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString modelOriginString READ originString WRITE setOriginString NOTIFY originChanged)
  Q_PROPERTY(int modelOrigin READ originCase WRITE setOriginCase NOTIFY originChanged)

  Q_PROPERTY(bool convertUnet READ convertUnet WRITE setConvertUnet NOTIFY convertUnetChanged)
  Q_PROPERTY(bool chunkUnet READ chunkUnet WRITE setChunkUnet NOTIFY chunkUnetChanged)
  Q_PROPERTY(bool chunkUnetAvailable READ chunkUnetAvailable NOTIFY chunkUnetAvailableChanged)
  Q_PROPERTY(QString conditioningSupportString READ conditioningSupportString WRITE
                 setConditioningSupportString NOTIFY conditioningSupportChanged)
  Q_PROPERTY(int conditioningSupport READ conditioningSupportCase WRITE setConditioningSupportCase
                 NOTIFY conditioningSupportChanged)
  Q_PROPERTY(bool convertTextEncoder READ convertTextEncoder WRITE setConvertTextEncoder NOTIFY
                 convertTextEncoderChanged)
  Q_PROPERTY(
      bool loadEmbeddings READ loadEmbeddings WRITE setLoadEmbeddings NOTIFY loadEmbeddingsChanged)
  Q_PROPERTY(QUrl embeddingsLocation READ embeddingsLocationUrl WRITE setEmbeddingsLocationUrl
                 NOTIFY embeddingsLocationChanged)
  Q_PROPERTY(bool convertVaeEncoder READ convertVaeEncoder WRITE setConvertVaeEncoder NOTIFY
                 convertVaeEncoderChanged)
  Q_PROPERTY(bool convertVaeDecoder READ convertVaeDecoder WRITE setConvertVaeDecoder NOTIFY
                 convertVaeDecoderChanged)
  Q_PROPERTY(bool convertSafetyChecker READ convertSafetyChecker WRITE setConvertSafetyChecker
                 NOTIFY convertSafetyCheckerChanged)
  Q_PROPERTY(
      bool precisionFull READ precisionFull WRITE setPrecisionFull NOTIFY precisionFullChanged)
  Q_PROPERTY(bool disableCfg READ disableCfg WRITE setDisableCfg NOTIFY disableCfgChanged)
  Q_PROPERTY(LoRAListModel *loRAsToMerge READ loRAsToMerge CONSTANT)

public:
  explicit ConvertModelViewModel(QObject *parent = nullptr);

  bool convertUnet() const;
  void setConvertUnet(bool convert);
  bool chunkUnet() const;
  void setChunkUnet(bool chunk);
  // Chunking needs the Unet and cannot be combined with variable sizes on CPU
  // and GPU; judged on the typed values, so unrecognised texts use fallbacks.
  bool chunkUnetAvailable() const;
  QString conditioningSupportString() const;
  void setConditioningSupportString(const QString &raw);
  ConditioningSupport conditioningSupport() const;
  void setConditioningSupport(ConditioningSupport support);
  bool convertTextEncoder() const;
  void setConvertTextEncoder(bool convert);
  bool loadEmbeddings() const;
  void setLoadEmbeddings(bool load);
  std::optional<QUrl> embeddingsLocation() const;
  void setEmbeddingsLocation(const std::optional<QUrl> &location);
  bool convertVaeEncoder() const;
  void setConvertVaeEncoder(bool convert);
  bool convertVaeDecoder() const;
  void setConvertVaeDecoder(bool convert);
  bool convertSafetyChecker() const;
  void setConvertSafetyChecker(bool convert);
  bool precisionFull() const;
  void setPrecisionFull(bool full);
  bool disableCfg() const;
  void setDisableCfg(bool disable);
  LoRAListModel *loRAsToMerge() const { return m_loRAsToMerge; }

  // Set the five module toggles together; chunking stays as it is.
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void selectNone();

  bool isReady() const override;
  std::unique_ptr<ConverterProcess> buildProcess() const override;

  int conditioningSupportCase() const { return int(conditioningSupport()); }
  void setConditioningSupportCase(int value);
  QUrl embeddingsLocationUrl() const { return embeddingsLocation().value_or(QUrl()); }
  void setEmbeddingsLocationUrl(const QUrl &url);

signals:
  void convertUnetChanged();
  void chunkUnetChanged();
  void chunkUnetAvailableChanged();
  void conditioningSupportChanged();
  void convertTextEncoderChanged();
  void loadEmbeddingsChanged();
  void embeddingsLocationChanged();
  void convertVaeEncoderChanged();
  void convertVaeDecoderChanged();
  void convertSafetyCheckerChanged();
  void precisionFullChanged();
  void disableCfgChanged();

protected:
  bool announceSetting(const QString &key) override;

private:
  void setModules(bool convert);
  bool anyModuleSelected() const;

  LoRAListModel *m_loRAsToMerge;
};
