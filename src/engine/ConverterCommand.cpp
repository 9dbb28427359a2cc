/*
 * Translates the choices for a model, a ControlNet or a T2I-Adapter into the converter's argument
 * list and the list of steps its run shows. Each public builder starts with the shared arguments,
 * adds those for the origin and the attention implementation, then the options, and closes with
 * the cleanUp step. The order of these calls decides which problem is reported, because the first
 * one found throws and no partly built command is returned. Arguments and steps grow side by side
 * but do not pair up, since several flags have no step. Nothing is remembered between calls.
 */
#include "engine/ConverterCommand.h"

#include "engine/ConverterError.h"
#include "engine/LocationPath.h"

namespace {

using Step = Converter::Step;
using MissingInput = Converter::MissingInput;

// The flags that name where a model or a ControlNet comes from.
struct OriginFlags {
  // Carries the identifier for a hub model; for a folder or a checkpoint it is written too, with
  // the name taken from the location.
  QString version;
  QString location;
  QString checkpointLocation;
};

// The values follow the field order of OriginFlags. All three are strings, so a swapped pair would
// still compile.
const OriginFlags modelFlags{QStringLiteral("--model-version"), QStringLiteral("--model-location"),
                             QStringLiteral("--model-checkpoint-location")};

const OriginFlags controlNetFlags{QStringLiteral("--controlnet-version"),
                                  QStringLiteral("--controlnet-location"),
                                  QStringLiteral("--controlnet-checkpoint-location")};

// Settings stored earlier may hold a location no chooser would accept now; the
// converter would read or write under another name, so the run is refused.
void requireRepresentable(const QUrl &location) {
  // An empty problem text means the location can be written; any other text becomes the
  // exception's message.
  if (const QString problem = LocationPath::representationProblem(location); !problem.isEmpty()) {
    throw ConverterError(problem);
  }
}

// Checks before converting, so a location that cannot be represented throws instead of reaching
// the argument list.
QString pathArgument(const QUrl &location) {
  requireRepresentable(location);
  return LocationPath::path(location);
}

// Each builder calls this first, so a missing output folder is reported even when the origin's
// input is missing as well. The compute units are written in the tool's spelling, such as
// CPU_AND_NE.
QStringList commonArguments(const std::optional<QUrl> &outputLocation, ComputeUnits units) {
  if (!outputLocation) {
    throw ArgumentError(MissingInput::noOutputLocation);
  }
  return {QStringLiteral("-o"),
          pathArgument(*outputLocation),
          QStringLiteral("--bundle-resources-for-brevanto"),
          QStringLiteral("--clean-up-mlpackages"),
          QStringLiteral("--compute-unit"),
          toolValue(units)};
}

QStringList huggingfaceArguments(const QString &versionFlag, const QString &identifier) {
  // Only emptiness is checked: the identifier is written exactly as given.
  if (identifier.isEmpty()) {
    throw ArgumentError(MissingInput::noHuggingfaceIdentifier);
  }
  // The identifier serves twice, as the version and as the name of the resources directory:
  // "org/name" is written unchanged in both places.
  return {versionFlag, identifier, QStringLiteral("--resources-dir-name"), identifier};
}

// The locations of the origins not chosen are ignored even when present.
QStringList originArguments(const OriginFlags &flags, ModelOrigin origin, const QString &identifier,
                            const std::optional<QUrl> &diffusers,
                            const std::optional<QUrl> &checkpoint) {
  switch (origin) {
  case ModelOrigin::huggingface:
    return huggingfaceArguments(flags.version, identifier);
  case ModelOrigin::diffusers: {
    if (!diffusers) {
      throw ArgumentError(MissingInput::noDiffusersLocation);
    }
    // A folder has no hub identifier, so its last component fills both the resources directory
    // name and the version.
    const QString name = LocationPath::lastComponent(*diffusers);
    return {flags.location,
            pathArgument(*diffusers),
            QStringLiteral("--resources-dir-name"),
            name,
            flags.version,
            name};
  }
  case ModelOrigin::checkpoint: {
    if (!checkpoint) {
      throw ArgumentError(MissingInput::noCheckpointLocation);
    }
    // Works like the diffusers case, but names the resources and the version after the
    // checkpoint's stem instead of its last component.
    const QString stem = LocationPath::stem(*checkpoint);
    return {flags.checkpointLocation,
            pathArgument(*checkpoint),
            QStringLiteral("--resources-dir-name"),
            stem,
            flags.version,
            stem};
  }
  }
  Q_UNREACHABLE();
}

// The compute units alone decide this value: cpuAndGPU writes ORIGINAL, the other choices
// SPLIT_EINSUM_V2.
QStringList attentionArguments(ComputeUnits units) {
  return {QStringLiteral("--attention-implementation"), attentionImplementation(units)};
}

// Before macOS 14 the compression choice is ignored without notice.
std::optional<QString> writtenQuantization(Compression compression, bool compressionSupported) {
  // An absent result has two causes, a system without support or the full size, and callers treat
  // both alike by writing no flag. With support, quantizied6bit gives "6".
  return compressionSupported ? quantizationBits(compression) : std::nullopt;
}

// The three parts are independent: a width of 768 without a height gives just --output-w 768, and
// --multisize may stand beside either. Numbers are written as given, with no range check here.
QStringList sizeArguments(const std::optional<qint64> &width, const std::optional<qint64> &height,
                          bool variableSize) {
  QStringList arguments;
  if (width) {
    arguments << QStringLiteral("--output-w") << QString::number(*width);
  }
  if (height) {
    arguments << QStringLiteral("--output-h") << QString::number(*height);
  }
  if (variableSize) {
    arguments << QStringLiteral("--multisize");
  }
  return arguments;
}

// What a ControlNet and a T2I-Adapter share after their origin: the size and
// the quantization, which here always has its own step.
void appendSizeAndQuantization(ConverterCommand &command, const std::optional<qint64> &width,
                               const std::optional<qint64> &height, bool variableSize,
                               Compression compression, bool compressionSupported) {
  command.arguments += sizeArguments(width, height, variableSize);
  // The step goes to the end of the list, so callers add cleanUp only after this function returns.
  if (const auto bits = writtenQuantization(compression, compressionSupported)) {
    command.arguments << QStringLiteral("--quantize-nbits") << *bits;
    command.steps << Step::compressOutput;
  }
}

} // namespace

// The blocks run in the order the steps are shown, so moving one moves its step too. With only
// convertUnet set and a supported quantizied8bit, the steps are initialize, convertUnet,
// compressOutput and cleanUp.
ConverterCommand modelCommand(const ModelChoices &choices, bool compressionSupported) {
  ConverterCommand command{commonArguments(choices.outputLocation, choices.computeUnits),
                           {Step::initialize}};
  QStringList &arguments = command.arguments;
  arguments += originArguments(modelFlags, choices.origin, choices.huggingfaceIdentifier,
                               choices.diffusersLocation, choices.checkpointLocation);
  arguments += attentionArguments(choices.computeUnits);

  // A location is enough to add the step and the flag; whether the text encoder is converted plays
  // no part.
  if (choices.embeddingsLocation) {
    command.steps << Step::loadEmbeddings;
    arguments << QStringLiteral("--embeddings-location")
              << pathArgument(*choices.embeddingsLocation);
  }
  if (choices.convertVaeEncoder) {
    command.steps << Step::convertVaeEncoder;
    arguments << QStringLiteral("--convert-vae-encoder");
  }
  if (choices.convertVaeDecoder) {
    command.steps << Step::convertVaeDecoder;
    arguments << QStringLiteral("--convert-vae-decoder");
  }
  // Chunking and conditioning support only mean something for a converted Unet.
  if (choices.convertUnet) {
    command.steps << Step::convertUnet;
    arguments << QStringLiteral("--convert-unet");
    // These three flags refine the Unet conversion and add no steps of their own.
    if (choices.chunkUnet) {
      arguments << QStringLiteral("--chunk-unet");
    }
    if (choices.t2iAdapterSupport) {
      arguments << QStringLiteral("--t2i-adapter-support");
    }
    if (choices.controlNetSupport) {
      arguments << QStringLiteral("--controlnet-support");
    }
  }
  if (choices.convertTextEncoder) {
    command.steps << Step::convertTextEncoder;
    arguments << QStringLiteral("--convert-text-encoder");
  }
  if (choices.convertSafetyChecker) {
    command.steps << Step::convertSafetyChecker;
    arguments << QStringLiteral("--convert-safety-checker");
  }
  if (choices.disableCfg) {
    arguments << QStringLiteral("--disable-cfg");
  }
  // One flag is followed by one argument for each LoRA. Without any, the flag is left out too, so
  // it does not stand there without a value.
  if (!choices.loRAsToMerge.isEmpty()) {
    arguments << QStringLiteral("--loras-to-merge");
    for (const LoRAInfo &loRA : choices.loRAsToMerge) {
      // A LoRA is written in its own command line form and not through pathArgument, so its
      // location has to be checked separately.
      requireRepresentable(loRA.url);
      arguments << loRA.commandLineForm();
    }
  }
  // The flag and the step are decided separately: with only the VAE decoder chosen and a supported
  // quantizied6bit, --quantize-nbits 6 is written but no compressOutput step appears.
  if (const auto bits = writtenQuantization(choices.compression, compressionSupported)) {
    // Only the Unet and the text encoder are quantized, so only they need the step.
    if (choices.convertUnet || choices.convertTextEncoder) {
      command.steps << Step::compressOutput;
    }
    arguments << QStringLiteral("--quantize-nbits") << *bits;
  }
  if (choices.precisionFull) {
    arguments << QStringLiteral("--precision-full");
  }
  arguments += sizeArguments(choices.customWidth, choices.customHeight, choices.variableSize);

  command.steps << Step::cleanUp;
  return command;
}

// The conversion step is unconditional, so it stands in the starting list. A supported 6 bit run
// shows initialize, convertControlNet, compressOutput and cleanUp; a full size run lacks the
// third.
ConverterCommand controlNetCommand(const ControlNetChoices &choices, bool compressionSupported) {
  ConverterCommand command{commonArguments(choices.outputLocation, choices.computeUnits),
                           {Step::initialize, Step::convertControlNet}};
  command.arguments +=
      originArguments(controlNetFlags, choices.origin, choices.huggingfaceIdentifier,
                      choices.diffusersLocation, choices.checkpointLocation);
  command.arguments += attentionArguments(choices.computeUnits);
  appendSizeAndQuantization(command, choices.customWidth, choices.customHeight,
                            choices.variableSize, choices.compression, compressionSupported);
  command.steps << Step::cleanUp;
  return command;
}

// There is no origin to switch on, so the identifier is required: an empty one throws
// noHuggingfaceIdentifier once the output location has passed.
ConverterCommand adapterCommand(const AdapterChoices &choices, bool compressionSupported) {
  ConverterCommand command{commonArguments(choices.outputLocation, choices.computeUnits),
                           {Step::initialize, Step::convertAdapter}};
  command.arguments +=
      huggingfaceArguments(QStringLiteral("--t2i-adapter-version"), choices.huggingfaceIdentifier);
  command.arguments += attentionArguments(choices.computeUnits);
  appendSizeAndQuantization(command, choices.customWidth, choices.customHeight,
                            choices.variableSize, choices.compression, compressionSupported);
  command.steps << Step::cleanUp;
  return command;
}
