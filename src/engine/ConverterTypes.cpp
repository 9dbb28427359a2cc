#include "engine/ConverterTypes.h"

namespace Converter {

QString description(Step step) {
  switch (step) {
  case Step::initialize:
    return QStringLiteral("Initialize");
  case Step::loadEmbeddings:
    return QStringLiteral("Load embeddings");
  case Step::convertVaeEncoder:
    return QStringLiteral("Convert Encoder");
  case Step::convertVaeDecoder:
    return QStringLiteral("Convert Decoder");
  case Step::convertUnet:
    return QStringLiteral("Convert Unet");
  case Step::convertTextEncoder:
    return QStringLiteral("Convert Text encoder");
  case Step::convertSafetyChecker:
    return QStringLiteral("Convert Safety checker");
  case Step::convertAdapter:
    return QStringLiteral("Convert T2IAdapter");
  case Step::convertControlNet:
    return QStringLiteral("Convert ControlNet");
  case Step::compressOutput:
    return QStringLiteral("Compress");
  case Step::cleanUp:
    return QStringLiteral("Clean up");
  case Step::done:
    return QStringLiteral("Done");
  }
  Q_UNREACHABLE();
}

std::optional<Step> stepFromValue(int value) {
  if (value < int(Step::initialize) || value > int(Step::done)) {
    return std::nullopt;
  }
  return Step(value);
}

QString StepProgress::description() const {
  return step + QLatin1Char('.') + etaString;
}

} // namespace Converter
