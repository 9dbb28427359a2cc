/*
 * Maps each conversion option to the strings it is known by, from one constant table per enum.
 * rawValue and displayText pick a row by the case's position, the parse functions search the same
 * rows by raw value, and the lists of cases are copied out of them, so parsing a raw value gives
 * back the case it came from. The values for the command line and the short labels come from
 * switches and a comparison instead, so a new enum case needs a table row and a look at each of
 * those. The only state kept is the case lists, built on first use.
 */
#include "engine/ConversionOptions.h"

#include <QCoreApplication>
#include <array>

namespace {

// One table row. Both pointers refer to string literals, so a row owns nothing and the tables can
// be constexpr.
template <typename Option> struct Faces {
  Option option;
  const char16_t *raw;
  const char *display; // translatable, in the context named after the option
};

// Raw value (persisted, also the id) and display text of every case, in
// declaration order.
constexpr std::array<Faces<ComputeUnits>, 4> computeUnitsFaces{{
    {ComputeUnits::cpuAndNeuralEngine, u"cpuAndNeuralEngine",
     QT_TRANSLATE_NOOP("ComputeUnits", "CPU and Neural Engine")},
    {ComputeUnits::cpuAndGPU, u"cpuAndGPU", QT_TRANSLATE_NOOP("ComputeUnits", "CPU and GPU")},
    {ComputeUnits::cpuOnly, u"cpuOnly", QT_TRANSLATE_NOOP("ComputeUnits", "CPU only")},
    {ComputeUnits::all, u"all", QT_TRANSLATE_NOOP("ComputeUnits", "All")},
}};

// leadingSymbol cuts these display texts at their first space, so each must keep its symbol in
// front, followed by a space.
constexpr std::array<Faces<ModelOrigin>, 3> modelOriginFaces{{
    {ModelOrigin::huggingface, u"huggingface",
     QT_TRANSLATE_NOOP("ModelOrigin", "🤗 Hugging Face")},
    {ModelOrigin::diffusers, u"diffusers", QT_TRANSLATE_NOOP("ModelOrigin", "📂 Diffusers")},
    {ModelOrigin::checkpoint, u"checkpoint", QT_TRANSLATE_NOOP("ModelOrigin", "💽 Checkpoint")},
}};

// parseCompression matches these raw values letter for letter, so respelling one would leave
// values stored earlier unparsed.
constexpr std::array<Faces<Compression>, 3> compressionFaces{{
    {Compression::quantizied6bit, u"quantizied6bit", QT_TRANSLATE_NOOP("Compression", "6 bit")},
    {Compression::quantizied8bit, u"quantizied8bit", QT_TRANSLATE_NOOP("Compression", "8 bit")},
    {Compression::fullSize, u"fullSize", QT_TRANSLATE_NOOP("Compression", "Full size")},
}};

constexpr std::array<Faces<OutputSize>, 3> outputSizeFaces{{
    {OutputSize::default_, u"default", QT_TRANSLATE_NOOP("OutputSize", "Default only")},
    {OutputSize::variable, u"variable", QT_TRANSLATE_NOOP("OutputSize", "Variable size")},
    {OutputSize::custom, u"custom", QT_TRANSLATE_NOOP("OutputSize", "Custom size")},
}};

constexpr std::array<Faces<ConditioningSupport>, 4> conditioningSupportFaces{{
    {ConditioningSupport::none, u"none", QT_TRANSLATE_NOOP("ConditioningSupport", "None")},
    {ConditioningSupport::adapter, u"adapter",
     QT_TRANSLATE_NOOP("ConditioningSupport", "T2IAdapter")},
    {ConditioningSupport::controlNet, u"controlNet",
     QT_TRANSLATE_NOOP("ConditioningSupport", "ControlNet")},
    {ConditioningSupport::both, u"both", QT_TRANSLATE_NOOP("ConditioningSupport", "Both")},
}};

// The index is not checked, nor is the row's option compared with the one asked for, so a row out
// of order would silently give another case's texts. ComputeUnits::cpuOnly has the value 2 and so
// reads the third row.
template <typename Option, size_t N>
const Faces<Option> &facesOf(const std::array<Faces<Option>, N> &table, Option option) {
  // The tables list the cases in declaration order, so the case is the index.
  return table[size_t(option)];
}

// Scans the rows until one has the same raw text: "cpuOnly" gives ComputeUnits::cpuOnly, while
// "cpuonly" and an empty string match no row and reach the end.
template <typename Option, size_t N>
std::optional<Option> parse(const std::array<Faces<Option>, N> &table, const QString &raw) {
  for (const Faces<Option> &faces : table) {
    if (raw == QStringView(faces.raw)) {
      return faces.option;
    }
  }
  return std::nullopt;
}

template <typename Option, size_t N>
QList<Option> casesOf(const std::array<Faces<Option>, N> &table) {
  QList<Option> cases;
  for (const Faces<Option> &faces : table) {
    cases.append(faces.option);
  }
  return cases;
}

} // namespace

// fromUtf16 gets no length, so it reads up to the literal's terminating zero.
QString rawValue(ComputeUnits units) {
  return QString::fromUtf16(facesOf(computeUnitsFaces, units).raw);
}
QString rawValue(ModelOrigin origin) {
  return QString::fromUtf16(facesOf(modelOriginFaces, origin).raw);
}
QString rawValue(Compression compression) {
  return QString::fromUtf16(facesOf(compressionFaces, compression).raw);
}
QString rawValue(OutputSize size) {
  return QString::fromUtf16(facesOf(outputSizeFaces, size).raw);
}
QString rawValue(ConditioningSupport support) {
  return QString::fromUtf16(facesOf(conditioningSupportFaces, support).raw);
}

// The translation is looked up on each call, so it follows the translators installed at that
// moment. The context must equal the one given to QT_TRANSLATE_NOOP in the table; with no match,
// translate returns the source text.
QString displayText(ComputeUnits units) {
  return QCoreApplication::translate("ComputeUnits", facesOf(computeUnitsFaces, units).display);
}
QString displayText(ModelOrigin origin) {
  return QCoreApplication::translate("ModelOrigin", facesOf(modelOriginFaces, origin).display);
}

// Keeps what stands before the first space: "💽 Checkpoint" gives "💽". Reading the table rather
// than displayText means a translation that moves or drops the symbol has no effect here.
QString leadingSymbol(ModelOrigin origin) {
  return QString::fromUtf8(facesOf(modelOriginFaces, origin).display)
      .section(QLatin1Char(' '), 0, 0);
}
QString displayText(Compression compression) {
  return QCoreApplication::translate("Compression", facesOf(compressionFaces, compression).display);
}
QString displayText(OutputSize size) {
  return QCoreApplication::translate("OutputSize", facesOf(outputSizeFaces, size).display);
}
QString displayText(ConditioningSupport support) {
  return QCoreApplication::translate("ConditioningSupport",
                                     facesOf(conditioningSupportFaces, support).display);
}

std::optional<ComputeUnits> parseComputeUnits(const QString &raw) {
  return parse(computeUnitsFaces, raw);
}
std::optional<ModelOrigin> parseModelOrigin(const QString &raw) {
  return parse(modelOriginFaces, raw);
}
std::optional<Compression> parseCompression(const QString &raw) {
  return parse(compressionFaces, raw);
}
std::optional<OutputSize> parseOutputSize(const QString &raw) {
  return parse(outputSizeFaces, raw);
}
std::optional<ConditioningSupport> parseConditioningSupport(const QString &raw) {
  return parse(conditioningSupportFaces, raw);
}

// The list is built on the first call, which the language makes thread-safe for a local static,
// and later calls return the same object, so the reference does not dangle while the program runs.
const QList<ComputeUnits> &allComputeUnits() {
  static const QList<ComputeUnits> cases = casesOf(computeUnitsFaces);
  return cases;
}
const QList<ModelOrigin> &allModelOrigins() {
  static const QList<ModelOrigin> cases = casesOf(modelOriginFaces);
  return cases;
}
const QList<Compression> &allCompressions() {
  static const QList<Compression> cases = casesOf(compressionFaces);
  return cases;
}
const QList<OutputSize> &allOutputSizes() {
  static const QList<OutputSize> cases = casesOf(outputSizeFaces);
  return cases;
}
const QList<ConditioningSupport> &allConditioningSupports() {
  static const QList<ConditioningSupport> cases = casesOf(conditioningSupportFaces);
  return cases;
}

// Without a default branch, a compiler that warns about switches can point out a new case not
// handled here. A value outside the enum would reach Q_UNREACHABLE, which is undefined behaviour
// in release builds.
QString toolValue(ComputeUnits units) {
  switch (units) {
  case ComputeUnits::cpuAndNeuralEngine:
    return QStringLiteral("CPU_AND_NE");
  case ComputeUnits::cpuAndGPU:
    return QStringLiteral("CPU_AND_GPU");
  case ComputeUnits::cpuOnly:
    return QStringLiteral("CPU_ONLY");
  case ComputeUnits::all:
    return QStringLiteral("ALL");
  }
  Q_UNREACHABLE();
}

// cpuOnly and all share the result of the Neural Engine choice. A new enum case would join them
// without a compiler warning, as this is a comparison and not a switch.
QString attentionImplementation(ComputeUnits units) {
  return units == ComputeUnits::cpuAndGPU ? QStringLiteral("ORIGINAL")
                                          : QStringLiteral("SPLIT_EINSUM_V2");
}

// Full size has no bit count; the absent value is what makes the command builders leave out the
// quantization flag.
std::optional<QString> quantizationBits(Compression compression) {
  switch (compression) {
  case Compression::quantizied6bit:
    return QStringLiteral("6");
  case Compression::quantizied8bit:
    return QStringLiteral("8");
  case Compression::fullSize:
    return std::nullopt;
  }
  Q_UNREACHABLE();
}

// The third argument is a disambiguation: it keeps "All" here apart from the same text in the
// table, so the two can be translated differently.
QString shortText(ComputeUnits units) {
  switch (units) {
  case ComputeUnits::cpuAndNeuralEngine:
    return QCoreApplication::translate("ComputeUnits", "CPU & NE", "short label");
  case ComputeUnits::cpuAndGPU:
    return QCoreApplication::translate("ComputeUnits", "CPU & GPU", "short label");
  case ComputeUnits::cpuOnly:
    return QCoreApplication::translate("ComputeUnits", "CPU", "short label");
  case ComputeUnits::all:
    return QCoreApplication::translate("ComputeUnits", "All", "short label");
  }
  Q_UNREACHABLE();
}
