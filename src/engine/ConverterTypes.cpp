/*
 * Gives each conversion step its translated display text, turns integers back into steps, and
 * joins the two texts of a progress reading. An integer must pass stepFromValue before
 * description, which handles declared steps only.
 */
#include "engine/ConverterTypes.h"

#include <QCoreApplication>

namespace Converter {

QString description(Step step) {
  // Without a default case, the compiler can warn when a new step has no text here.
  switch (step) {
  case Step::initialize:
    return QCoreApplication::translate("ConverterStep", "Initialize");
  case Step::loadEmbeddings:
    return QCoreApplication::translate("ConverterStep", "Load embeddings");
  case Step::convertVaeEncoder:
    return QCoreApplication::translate("ConverterStep", "Convert Encoder");
  case Step::convertVaeDecoder:
    return QCoreApplication::translate("ConverterStep", "Convert Decoder");
  case Step::convertUnet:
    return QCoreApplication::translate("ConverterStep", "Convert Unet");
  case Step::convertTextEncoder:
    return QCoreApplication::translate("ConverterStep", "Convert Text encoder");
  case Step::convertSafetyChecker:
    return QCoreApplication::translate("ConverterStep", "Convert Safety checker");
  case Step::convertAdapter:
    return QCoreApplication::translate("ConverterStep", "Convert T2IAdapter");
  case Step::convertControlNet:
    return QCoreApplication::translate("ConverterStep", "Convert ControlNet");
  case Step::compressOutput:
    return QCoreApplication::translate("ConverterStep", "Compress");
  case Step::cleanUp:
    return QCoreApplication::translate("ConverterStep", "Clean up");
  case Step::done:
    return QCoreApplication::translate("ConverterStep", "Done");
  }
  Q_UNREACHABLE();
}

std::optional<Step> stepFromValue(int value) {
  // Relies on initialize being first, done last and no gaps between them: 11 gives done, while -1
  // and 12 give nothing.
  if (value < int(Step::initialize) || value > int(Step::done)) {
    return std::nullopt;
  }
  return Step(value);
}

QString StepProgress::description() const {
  // etaString is untrimmed, so its leading spaces stay after the full stop.
  return step + QLatin1Char('.') + etaString;
}

} // namespace Converter
