#pragma once

#include "ConversionWorkflow.h"

// A workflow whose source may also be a local diffusers folder or checkpoint
// file, chosen by its origin setting.
class LocalOriginWorkflow : public ConversionWorkflow {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use the model or ControlNet workflow")

  Q_PROPERTY(QString originString READ originString WRITE setOriginString NOTIFY originChanged)
  Q_PROPERTY(int origin READ originCase WRITE setOriginCase NOTIFY originChanged)
  Q_PROPERTY(QUrl diffusersLocation READ diffusersLocationUrl WRITE setDiffusersLocationUrl NOTIFY
                 diffusersLocationChanged)
  Q_PROPERTY(QUrl checkpointLocation READ checkpointLocationUrl WRITE setCheckpointLocationUrl
                 NOTIFY checkpointLocationChanged)
  Q_PROPERTY(
      QString selectedLocationName READ selectedLocationName NOTIFY selectedLocationNameChanged)

public:
  struct OriginKeys {
    QString origin;
    QString diffusersLocation;
    QString checkpointLocation;
  };

  QString originString() const;
  void setOriginString(const QString &raw);
  ModelOrigin origin() const;
  void setOrigin(ModelOrigin origin);
  std::optional<QUrl> diffusersLocation() const;
  void setDiffusersLocation(const std::optional<QUrl> &location);
  std::optional<QUrl> checkpointLocation() const;
  void setCheckpointLocation(const std::optional<QUrl> &location);

  // The last path component of the location the origin selects; empty for the
  // Hugging Face origin or a missing location.
  QString selectedLocationName() const;

  // For views, which see an enum as its int value and a missing URL as empty.
  int originCase() const { return int(origin()); }
  void setOriginCase(int value);
  QUrl diffusersLocationUrl() const { return diffusersLocation().value_or(QUrl()); }
  void setDiffusersLocationUrl(const QUrl &url);
  QUrl checkpointLocationUrl() const { return checkpointLocation().value_or(QUrl()); }
  void setCheckpointLocationUrl(const QUrl &url);

signals:
  void originChanged();
  void diffusersLocationChanged();
  void checkpointLocationChanged();
  void selectedLocationNameChanged();

protected:
  LocalOriginWorkflow(OwnKeys keys, OriginKeys originKeys, QObject *parent = nullptr);

  // Whether the input the origin needs is there (an identifier of spaces counts).
  bool hasOriginInput() const;
  // The shared choices plus where the model comes from.
  template <typename Choices> void fillSourceChoices(Choices &choices) const {
    fillSharedChoices(choices);
    choices.origin = origin();
    choices.diffusersLocation = diffusersLocation();
    choices.checkpointLocation = checkpointLocation();
  }
  bool announceSetting(const QString &key) override;
  QString convertedModelName() const override;

private:
  const OriginKeys m_originKeys;
};
