#pragma once

#include "ConversionWorkflow.h"

struct SourceChoices;

// Where the model comes from, each under a key of the workflow's own.
#define BREVANTO_LOCAL_ORIGIN_SETTINGS(SETTING, LOCATION, OPTION)                                  \
  OPTION(origin, setOrigin, m_originKeys.origin, ModelOrigin, ModelOrigin::huggingface,            \
         ModelOrigin::huggingface)                                                                 \
  LOCATION(diffusersLocation, setDiffusersLocation, m_originKeys.diffusersLocation)                \
  LOCATION(checkpointLocation, setCheckpointLocation, m_originKeys.checkpointLocation)

// A workflow whose source may also be a local diffusers folder or checkpoint
// file, chosen by its origin setting.
class LocalOriginWorkflow : public ConversionWorkflow {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Use the model or ControlNet workflow")

  BREVANTO_LOCAL_ORIGIN_SETTINGS(BREVANTO_SETTING_MEMBERS, BREVANTO_LOCATION_MEMBERS,
                                 BREVANTO_OPTION_MEMBERS)
  Q_PROPERTY(
      QString selectedLocationName READ selectedLocationName NOTIFY selectedLocationNameChanged)

public:
  struct OriginKeys {
    QString origin;
    QString diffusersLocation;
    QString checkpointLocation;
  };

  // The last path component of the location the origin selects; empty for the
  // Hugging Face origin or a missing location.
  QString selectedLocationName() const;

signals:
  void selectedLocationNameChanged();

protected:
  LocalOriginWorkflow(OwnKeys keys, OriginKeys originKeys, WorkflowServices *services,
                      QObject *parent);

  // Whether the input the origin needs is there (an identifier of spaces counts).
  bool hasOriginInput() const;
  // The shared choices plus where the model comes from.
  void fillSourceChoices(SourceChoices &choices) const;
  bool announceSetting(const QString &key) override;
  QString convertedModelName() const override;

private:
  bool announceOriginSetting(const QString &key);

  const OriginKeys m_originKeys;
};
