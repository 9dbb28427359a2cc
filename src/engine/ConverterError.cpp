/*
 * Builds the exceptions for a run that cannot start; a missing input becomes a fixed English
 * sentence for what(), while ArgumentError also keeps the enum value for callers.
 */
#include "engine/ConverterError.h"

namespace {
QString missingInputText(Converter::MissingInput missing) {
  switch (missing) {
  case Converter::MissingInput::noOutputLocation:
    return QStringLiteral("No output folder was chosen.");
  case Converter::MissingInput::noHuggingfaceIdentifier:
    return QStringLiteral("No Hugging Face identifier was entered.");
  case Converter::MissingInput::noDiffusersLocation:
    return QStringLiteral("No diffusers folder was chosen.");
  case Converter::MissingInput::noCheckpointLocation:
    return QStringLiteral("No checkpoint file was chosen.");
  }
  Q_UNREACHABLE();
}
} // namespace

// toStdString writes UTF-8 and message() reads UTF-8, so non-ASCII names survive.
ConverterError::ConverterError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

ArgumentError::ArgumentError(Converter::MissingInput missing)
    : ConverterError(missingInputText(missing)), m_missing(missing) {}
