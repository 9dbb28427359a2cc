/*
 * Lets one origin setting decide which of three sources a workflow uses: a Hugging Face
 * identifier, a diffusers folder or a checkpoint. Readiness, the displayed name and the name of
 * the result each switch on that origin, so a location stored for another origin has no effect on
 * them. The Hugging Face case falls back on what ConversionWorkflow provides.
 */
#include "LocalOriginWorkflow.h"

#include "engine/ConverterCommand.h"
#include "engine/LocationPath.h"

namespace {
// The converter names its result folder by these same rules.
QString lastComponentOf(const std::optional<QUrl> &location) {
  return location ? LocationPath::lastComponent(*location) : QString();
}

QString stemOf(const std::optional<QUrl> &location) {
  return location ? LocationPath::stem(*location) : QString();
}
} // namespace

LocalOriginWorkflow::LocalOriginWorkflow(OwnKeys keys, OriginKeys originKeys,
                                         WorkflowServices *services, QObject *parent)
    : ConversionWorkflow(std::move(keys), services, parent), m_originKeys(std::move(originKeys)) {}

// Both locations are copied whatever the origin is; origin goes with them to tell which one
// applies.
void LocalOriginWorkflow::fillSourceChoices(SourceChoices &choices) const {
  fillSharedChoices(choices);
  choices.origin = origin();
  choices.diffusersLocation = diffusersLocation();
  choices.checkpointLocation = checkpointLocation();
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

// Only the selected source counts: with origin checkpoint and just a diffusers folder set, the
// result is false.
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

// Differs from selectedLocationName for a checkpoint, where the stem is taken instead of the full
// last component, and for Hugging Face, where the base class supplies the name instead of an empty
// text.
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

// The selected name depends on the origin and on both locations, so a change to any of these three
// keys announces it too. Other keys go to the base, whose answer is returned.
bool LocalOriginWorkflow::announceSetting(const QString &key) {
  if (!announceOriginSetting(key)) {
    return ConversionWorkflow::announceSetting(key);
  }
  emit selectedLocationNameChanged();
  return true;
}

bool LocalOriginWorkflow::announceOriginSetting(const QString &key) {
  BREVANTO_LOCAL_ORIGIN_SETTINGS(BREVANTO_ANNOUNCE_SETTING, BREVANTO_ANNOUNCE_SETTING,
                                 BREVANTO_ANNOUNCE_SETTING)
  return false;
}
