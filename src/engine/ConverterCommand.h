#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "engine/ConversionOptions.h"
#include "engine/ConverterTypes.h"
#include "engine/LoRAInfo.h"

// Everything a model conversion needs, in the order the command line uses it.
struct ModelChoices {
  std::optional<QUrl> outputLocation;
  ModelOrigin origin = ModelOrigin::huggingface;
  QString huggingfaceIdentifier;
  std::optional<QUrl> diffusersLocation;
  std::optional<QUrl> checkpointLocation;
  ComputeUnits computeUnits = ComputeUnits::cpuAndNeuralEngine;
  std::optional<qint64> customWidth;
  std::optional<qint64> customHeight;
  bool variableSize = false;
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
  Compression compression = Compression::fullSize;
};

struct ControlNetChoices {
  std::optional<QUrl> outputLocation;
  ModelOrigin origin = ModelOrigin::huggingface;
  QString huggingfaceIdentifier;
  std::optional<QUrl> diffusersLocation;
  std::optional<QUrl> checkpointLocation;
  ComputeUnits computeUnits = ComputeUnits::cpuAndNeuralEngine;
  std::optional<qint64> customWidth;
  std::optional<qint64> customHeight;
  bool variableSize = false;
  Compression compression = Compression::fullSize;
};

// A T2I-Adapter always comes from the Hugging Face hub.
struct AdapterChoices {
  std::optional<QUrl> outputLocation;
  QString huggingfaceIdentifier;
  ComputeUnits computeUnits = ComputeUnits::cpuAndNeuralEngine;
  std::optional<qint64> customWidth;
  std::optional<qint64> customHeight;
  bool variableSize = false;
  Compression compression = Compression::fullSize;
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
