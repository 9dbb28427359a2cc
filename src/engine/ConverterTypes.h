#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The values a converter run is described by, apart from the run itself, so the
// command builder and the output interpreter need not know the child process.
namespace Converter {
Q_NAMESPACE

// Declaration order is the order of progress.
enum class Step {
  initialize,
  loadEmbeddings,
  convertVaeEncoder,
  convertVaeDecoder,
  convertUnet,
  convertTextEncoder,
  convertSafetyChecker,
  convertAdapter,
  convertControlNet,
  compressOutput,
  cleanUp,
  done
};
Q_ENUM_NS(Step)

QString description(Step step);
// Absent for a value outside the enumeration.
std::optional<Step> stepFromValue(int value);

// Progress of the sub-task a bar reports.
struct StepProgress {
  QString step;         // the progress line up to its first colon
  QString etaString;    // everything after the last bar, untrimmed
  float percentage = 0; // 42% is 0.42; not clamped
  // "<step>.<etaString>"
  QString description() const;
  bool operator==(const StepProgress &other) const = default;
};

// The required input an ArgumentError (ConverterError.h) names.
enum class MissingInput {
  noOutputLocation,
  noHuggingfaceIdentifier,
  noDiffusersLocation,
  noCheckpointLocation
};
Q_ENUM_NS(MissingInput)

} // namespace Converter
