#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The vocabulary of a conversion. Every option has three faces that are never
// confused: the raw value that is persisted (also its id), the display text
// that pickers show, and, where one exists, the value written for the tool.
namespace Options {
Q_NAMESPACE
QML_NAMED_ELEMENT(Options)

enum class ComputeUnits { cpuAndNeuralEngine, cpuAndGPU, cpuOnly, all };
Q_ENUM_NS(ComputeUnits)

enum class ModelOrigin { huggingface, diffusers, checkpoint };
Q_ENUM_NS(ModelOrigin)

enum class Compression { quantizied6bit, quantizied8bit, fullSize };
Q_ENUM_NS(Compression)

// "default" is a C++ keyword; the case keeps the raw value "default".
enum class OutputSize { default_, variable, custom };
Q_ENUM_NS(OutputSize)

enum class ConditioningSupport { none, adapter, controlNet, both };
Q_ENUM_NS(ConditioningSupport)
} // namespace Options

using Options::Compression;
using Options::ComputeUnits;
using Options::ConditioningSupport;
using Options::ModelOrigin;
using Options::OutputSize;

QString rawValue(ComputeUnits units);
QString rawValue(ModelOrigin origin);
QString rawValue(Compression compression);
QString rawValue(OutputSize size);
QString rawValue(ConditioningSupport support);

QString displayText(ComputeUnits units);
QString displayText(ModelOrigin origin);
QString displayText(Compression compression);
QString displayText(OutputSize size);
QString displayText(ConditioningSupport support);

// The colour emoji a model origin's untranslated display text starts with.
QString leadingSymbol(ModelOrigin origin);

// Exact, case-sensitive match against the raw values; anything else is absent.
std::optional<ComputeUnits> parseComputeUnits(const QString &raw);
std::optional<ModelOrigin> parseModelOrigin(const QString &raw);
std::optional<Compression> parseCompression(const QString &raw);
std::optional<OutputSize> parseOutputSize(const QString &raw);
std::optional<ConditioningSupport> parseConditioningSupport(const QString &raw);

// Every case, in declaration order (the order pickers show).
const QList<ComputeUnits> &allComputeUnits();
const QList<ModelOrigin> &allModelOrigins();
const QList<Compression> &allCompressions();
const QList<OutputSize> &allOutputSizes();
const QList<ConditioningSupport> &allConditioningSupports();

// Values written on the converter's command line.
QString toolValue(ComputeUnits units);
QString attentionImplementation(ComputeUnits units);
std::optional<QString> quantizationBits(Compression compression);

// A compact label for narrow segmented pickers.
QString shortText(ComputeUnits units);
