#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "engine/ConversionOptions.h"
#include "engine/ConverterTypes.h"
#include "engine/LoRAInfo.h"

// What every conversion takes. A T2I-Adapter always comes from the Hugging Face hub.
struct SharedChoices {
  std::optional<QUrl> outputLocation;
  QString huggingfaceIdentifier;
  ComputeUnits computeUnits = ComputeUnits::cpuAndNeuralEngine;
  std::optional<qint64> customWidth;
  std::optional<qint64> customHeight;
  bool variableSize = false;
  Compression compression = Compression::fullSize;
};

// Where a model or a ControlNet comes from: the hub identifier, a diffusers
// folder or a checkpoint file.
struct SourceChoices : SharedChoices {
  ModelOrigin origin = ModelOrigin::huggingface;
  std::optional<QUrl> diffusersLocation;
  std::optional<QUrl> checkpointLocation;
};

struct AdapterChoices : SharedChoices {};

struct ControlNetChoices : SourceChoices {};

// The modules of a model conversion and how to convert them.
struct ModelChoices : SourceChoices {
  bool convertUnet = false;
  bool chunkUnet = false;
  bool t2iAdapterSupport = false;
  bool controlNetSupport = false;
  bool convertTextEncoder = false;
  std::optional<QUrl> embeddingsLocation;
  bool convertVaeEncoder = false;
  bool convertVaeDecoder = false;
  bool convertSafetyChecker = false;
  bool precisionFull = false;
  bool disableCfg = false;
  QList<LoRAInfo> loRAsToMerge;
};

// The converter's argument list and the steps a run shows, from initialize to
// cleanUp in step order.
struct ConverterCommand {
  QStringList arguments;
  QList<Converter::Step> steps;
};

// Pure builders; they throw ArgumentError (ConverterError.h) for a missing
// output location first, then for the origin's missing input, and
// ConverterError for a location whose name cannot be represented.
ConverterCommand modelCommand(const ModelChoices &choices, bool compressionSupported);
ConverterCommand controlNetCommand(const ControlNetChoices &choices, bool compressionSupported);
ConverterCommand adapterCommand(const AdapterChoices &choices, bool compressionSupported);
