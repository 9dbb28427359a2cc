#include "LocalOriginWorkflow.h"

#include "SettingsStore.h"
#include "engine/LocationPath.h"

namespace {
SettingsStore &store() {
  return SettingsStore::shared();
}

std::optional<QUrl> presentOrAbsent(const QUrl &url) {
  return url.isEmpty() ? std::nullopt : std::optional(url);
}

// The converter names its result folder by these same rules.
QString lastComponentOf(const std::optional<QUrl> &location) {
  return location ? LocationPath::lastComponent(*location) : QString();
}

QString stemOf(const std::optional<QUrl> &location) {
  return location ? LocationPath::stem(*location) : QString();
}
} // namespace

LocalOriginWorkflow::LocalOriginWorkflow(OwnKeys keys, OriginKeys originKeys, QObject *parent)
    : ConversionWorkflow(std::move(keys), parent), m_originKeys(std::move(originKeys)) {}

QString LocalOriginWorkflow::originString() const {
  return store().string(m_originKeys.origin, rawValue(ModelOrigin::huggingface));
}

void LocalOriginWorkflow::setOriginString(const QString &raw) {
  store().setString(m_originKeys.origin, raw);
}

ModelOrigin LocalOriginWorkflow::origin() const {
  return parseModelOrigin(originString()).value_or(ModelOrigin::huggingface);
}

void LocalOriginWorkflow::setOrigin(ModelOrigin origin) {
  setOriginString(rawValue(origin));
}

void LocalOriginWorkflow::setOriginCase(int value) {
  if (const auto origin = caseFromInt(value, allModelOrigins()))
    setOrigin(*origin);
}

std::optional<QUrl> LocalOriginWorkflow::diffusersLocation() const {
  return store().location(m_originKeys.diffusersLocation);
}

void LocalOriginWorkflow::setDiffusersLocation(const std::optional<QUrl> &location) {
  store().setLocation(m_originKeys.diffusersLocation, location);
}

void LocalOriginWorkflow::setDiffusersLocationUrl(const QUrl &url) {
  setDiffusersLocation(presentOrAbsent(url));
}

std::optional<QUrl> LocalOriginWorkflow::checkpointLocation() const {
  return store().location(m_originKeys.checkpointLocation);
}

void LocalOriginWorkflow::setCheckpointLocation(const std::optional<QUrl> &location) {
  store().setLocation(m_originKeys.checkpointLocation, location);
}

void LocalOriginWorkflow::setCheckpointLocationUrl(const QUrl &url) {
  setCheckpointLocation(presentOrAbsent(url));
}

QString LocalOriginWorkflow::selectedLocationName() const {
  switch (origin()) {
  case ModelOrigin::diffusers:
    return lastComponentOf(diffusersLocation());
  case ModelOrigin::checkpoint:
    return lastComponentOf(checkpointLocation());
  case ModelOrigin::huggingface:
    break;
  }
  return {};
}

bool LocalOriginWorkflow::hasOriginInput() const {
  switch (origin()) {
  case ModelOrigin::diffusers:
    return diffusersLocation().has_value();
  case ModelOrigin::checkpoint:
    return checkpointLocation().has_value();
  case ModelOrigin::huggingface:
    break;
  }
  return !huggingfaceIdentifier().isEmpty();
}

QString LocalOriginWorkflow::convertedModelName() const {
  switch (origin()) {
  case ModelOrigin::diffusers:
    return lastComponentOf(diffusersLocation());
  case ModelOrigin::checkpoint:
    return stemOf(checkpointLocation());
  case ModelOrigin::huggingface:
    break;
  }
  return ConversionWorkflow::convertedModelName();
}

bool LocalOriginWorkflow::announceSetting(const QString &key) {
  if (key == m_originKeys.origin)
    emit originChanged();
  else if (key == m_originKeys.diffusersLocation)
    emit diffusersLocationChanged();
  else if (key == m_originKeys.checkpointLocation)
    emit checkpointLocationChanged();
  else
    return ConversionWorkflow::announceSetting(key);
  emit selectedLocationNameChanged();
  return true;
}
