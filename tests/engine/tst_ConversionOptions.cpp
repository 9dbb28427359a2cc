/*
 * Pins the texts that the conversion options turn into: raw values that must parse back, display
 * texts, converter arguments, the command-line form of a LoRA, and the entries handed to pickers.
 * The expected texts are written out as literals, so a renamed or reordered case shows up as a
 * failed row. Templates at the top turn a list of cases into texts, which lets options of
 * different enum types share one set of string columns. One slot changes the process-wide locale
 * and has to put it back before it compares anything.
 */
#include "engine/ConversionOptions.h"
#include "engine/LoRAInfo.h"
#include "engine/OptionChoices.h"

#include <QLocale>
#include <QTest>
#include <clocale>

namespace {

// Overload resolution on the option's type picks the matching rawValue. The order of the list is
// kept, so comparing the result checks the order of the cases as well as their spelling.
template <typename Option> QStringList rawValues(const QList<Option> &cases) {
  QStringList values;
  for (Option option : cases) {
    values << rawValue(option);
  }
  return values;
}

template <typename Option> QStringList displayTexts(const QList<Option> &cases) {
  QStringList texts;
  for (Option option : cases) {
    texts << displayText(option);
  }
  return texts;
}

// Every raw value must read back as the very case it came from.
template <typename Option>
bool roundTrips(const QList<Option> &cases, std::optional<Option> (*parse)(const QString &)) {
  // An optional equals a plain value only when it holds one, so a raw value that fails to parse
  // counts as a mismatch. An empty list would pass here; the comparison with the expected raw
  // values is what catches that.
  return std::all_of(cases.begin(), cases.end(),
                     [parse](Option option) { return parse(rawValue(option)) == option; });
}

// Chooses the parser from the row's text, because the parsers return different types and a test
// column has just one. The last return takes whatever kind is left, so a new kind needs its own
// branch above it.
bool parses(const QString &kind, const QString &text) {
  if (kind == QLatin1String("ComputeUnits")) {
    return parseComputeUnits(text).has_value();
  }
  if (kind == QLatin1String("ModelOrigin")) {
    return parseModelOrigin(text).has_value();
  }
  if (kind == QLatin1String("Compression")) {
    return parseCompression(text).has_value();
  }
  if (kind == QLatin1String("OutputSize")) {
    return parseOutputSize(text).has_value();
  }
  return parseConditioningSupport(text).has_value();
}

QUrl file(const QString &path) {
  return QUrl::fromLocalFile(path);
}

} // namespace

class TestConversionOptions : public QObject {
  Q_OBJECT

private slots:
  // The conversions run here, while the enum type is still known; the test slot sees plain string
  // lists and a flag. A row therefore needs the list of cases and the parser of the same option.
  void facesInDeclarationOrder_data() {
    QTest::addColumn<QStringList>("raw");
    QTest::addColumn<QStringList>("expectedRaw");
    QTest::addColumn<QStringList>("display");
    QTest::addColumn<QStringList>("expectedDisplay");
    QTest::addColumn<bool>("roundTrip");

    QTest::newRow("ComputeUnits") << rawValues(allComputeUnits())
                                  << QStringList{"cpuAndNeuralEngine", "cpuAndGPU", "cpuOnly",
                                                 "all"}
                                  << displayTexts(allComputeUnits())
                                  << QStringList{"CPU and Neural Engine", "CPU and GPU", "CPU only",
                                                 "All"}
                                  << roundTrips(allComputeUnits(), parseComputeUnits);
    QTest::newRow("ModelOrigin") << rawValues(allModelOrigins())
                                 << QStringList{"huggingface", "diffusers", "checkpoint"}
                                 << displayTexts(allModelOrigins())
                                 << QStringList{QString::fromUtf8("\xF0\x9F\xA4\x97 Hugging Face"),
                                                QString::fromUtf8("\xF0\x9F\x93\x82 Diffusers"),
                                                QString::fromUtf8("\xF0\x9F\x92\xBD Checkpoint")}
                                 << roundTrips(allModelOrigins(), parseModelOrigin);
    QTest::newRow("Compression") << rawValues(allCompressions())
                                 << QStringList{"quantizied6bit", "quantizied8bit", "fullSize"}
                                 << displayTexts(allCompressions())
                                 << QStringList{"6 bit", "8 bit", "Full size"}
                                 << roundTrips(allCompressions(), parseCompression);
    QTest::newRow("OutputSize") << rawValues(allOutputSizes())
                                << QStringList{"default", "variable", "custom"}
                                << displayTexts(allOutputSizes())
                                << QStringList{"Default only", "Variable size", "Custom size"}
                                << roundTrips(allOutputSizes(), parseOutputSize);
    QTest::newRow("ConditioningSupport")
        << rawValues(allConditioningSupports())
        << QStringList{"none", "adapter", "controlNet", "both"}
        << displayTexts(allConditioningSupports())
        << QStringList{"None", "T2IAdapter", "ControlNet", "Both"}
        << roundTrips(allConditioningSupports(), parseConditioningSupport);
  }
  void facesInDeclarationOrder() {
    QFETCH(QStringList, raw);
    QFETCH(QStringList, expectedRaw);
    QFETCH(QStringList, display);
    QFETCH(QStringList, expectedDisplay);
    QFETCH(bool, roundTrip);
    QCOMPARE(raw, expectedRaw);
    QCOMPARE(display, expectedDisplay);
    QVERIFY(roundTrip);
  }

  // Each text is a near miss of a real value, so a parser that trims, ignores case or accepts
  // another face of the option fails a row.
  void parsingIsExact_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("other letter case") << "ComputeUnits"
                                       << "CPUANDGPU";
    QTest::newRow("leading space") << "ComputeUnits"
                                   << " all";
    QTest::newRow("trailing space") << "ModelOrigin"
                                    << "diffusers ";
    QTest::newRow("display text") << "ModelOrigin"
                                  << "Checkpoint";
    // The raw value is spelt "quantizied6bit", and parsing accepts no other spelling. Correcting
    // it in one place would break the round trip.
    QTest::newRow("corrected spelling") << "Compression"
                                        << "quantized6bit";
    // "6" is what quantizationBits() gives for this case, not its raw value; the two must not be
    // mixed up.
    QTest::newRow("tool value") << "Compression"
                                << "6";
    // "default" is a C++ keyword and cannot name an enumerator, hence the underscore, which must
    // not leak into the raw value.
    QTest::newRow("case name of default") << "OutputSize"
                                          << "default_";
    QTest::newRow("capitalised") << "OutputSize"
                                 << "Default";
    QTest::newRow("empty") << "ConditioningSupport"
                           << "";
    // "all" is a valid raw value of ComputeUnits, so this shows that the options do not share one
    // table of names.
    QTest::newRow("another option's value") << "ConditioningSupport"
                                            << "all";
  }
  void parsingIsExact() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QVERIFY(!parses(kind, text));
  }

  void computeUnitsCommandLineValues_data() {
    QTest::addColumn<ComputeUnits>("units");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("attention");
    QTest::addColumn<QString>("shortLabel");
    QTest::newRow("cpuAndNeuralEngine") << ComputeUnits::cpuAndNeuralEngine << "CPU_AND_NE"
                                        << "SPLIT_EINSUM_V2"
                                        << "CPU & NE";
    // CPU and GPU is the one choice that takes the ORIGINAL attention; the other three, "all"
    // included, take SPLIT_EINSUM_V2.
    QTest::newRow("cpuAndGPU") << ComputeUnits::cpuAndGPU << "CPU_AND_GPU"
                               << "ORIGINAL"
                               << "CPU & GPU";
    QTest::newRow("cpuOnly") << ComputeUnits::cpuOnly << "CPU_ONLY"
                             << "SPLIT_EINSUM_V2"
                             << "CPU";
    QTest::newRow("all") << ComputeUnits::all << "ALL"
                         << "SPLIT_EINSUM_V2"
                         << "All";
  }
  void computeUnitsCommandLineValues() {
    QFETCH(ComputeUnits, units);
    QFETCH(QString, tool);
    QFETCH(QString, attention);
    QFETCH(QString, shortLabel);
    QCOMPARE(toolValue(units), tool);
    QCOMPARE(attentionImplementation(units), attention);
    QCOMPARE(shortText(units), shortLabel);
  }

  // Full size gives no value instead of an empty text, so the caller can tell that the whole
  // argument has to be left out.
  void quantizationBitsOnlyWhenCompressing() {
    QCOMPARE(quantizationBits(Compression::quantizied6bit), std::optional<QString>("6"));
    QCOMPARE(quantizationBits(Compression::quantizied8bit), std::optional<QString>("8"));
    QCOMPARE(quantizationBits(Compression::fullSize), std::nullopt);
  }

  void loRACommandLineForm_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half") << file("/tmp/a.safetensors") << 0.5 << "/tmp/a.safetensors:0.50";
    QTest::newRow("whole") << file("/l/b.safetensors") << 1.0 << "/l/b.safetensors:1.00";
    // The ratio is rounded to two decimals, not cut off: 1.239 becomes 1.24, where truncation
    // would give 1.23.
    QTest::newRow("rounded up") << file("/l/c.safetensors") << 1.239 << "/l/c.safetensors:1.24";
    QTest::newRow("negative") << file("/l/d.safetensors") << -0.25 << "/l/d.safetensors:-0.25";
    // Stored as 2.67499999..., which printf rounds down.
    QTest::newRow("binary value below the tie") << file("/l/e.pt") << 2.675 << "/l/e.pt:2.67";
    // Large ratios get neither a group separator nor an exponent.
    QTest::newRow("large") << file("/l/f.pt") << 12345.678 << "/l/f.pt:12345.68";
    // The URL holds %20 and %C3%BC, but the converter needs a path it can open, so the argument
    // carries the decoded characters.
    QTest::newRow("path not percent-encoded")
        << QUrl("file:///Users/u/My%20LoRAs/st%C3%BCck.safetensors") << 0.75
        << QString::fromUtf8("/Users/u/My LoRAs/st\xC3\xBC"
                             "ck.safetensors:0.75");
  }
  void loRACommandLineForm() {
    QFETCH(QUrl, url);
    QFETCH(double, ratio);
    QFETCH(QString, expected);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE((LoRAInfo{url, ratio}.commandLineForm()), expected);
  }

  void loRARatioUsesFullStopInAnyLocale() {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The C library's numeric locale as well, in case the machine has it.
    const std::string previousNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // The earlier name was copied into a std::string because this call may overwrite the buffer
    // setlocale returned. If the German locale is not installed, the call returns null and changes
    // nothing, and the test still covers Qt's default locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString form = LoRAInfo{file("/l/a.safetensors"), 1.5}.commandLineForm();
    // Both locales are restored before the comparison: a failing QCOMPARE returns at once and
    // would leave German number formats to the tests that follow.
    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
    QLocale::setDefault(previous);
    QCOMPARE(form, QStringLiteral("/l/a.safetensors:1.50"));
  }

  // The ratio counts for equality but not for id(), so changing a LoRA's ratio leaves its identity
  // alone. Equal values must also hash alike, which the separately built copy checks.
  void loRAIdentityIgnoresRatio() {
    const LoRAInfo full{file("/l/a.safetensors"), 1.0};
    const LoRAInfo half{file("/l/a.safetensors"), 0.5};
    QVERIFY(full != half);
    QCOMPARE(full.id(), half.id());
    QCOMPARE(qHash(full), qHash(LoRAInfo{file("/l/a.safetensors"), 1.0}));
  }

  void pickerEntriesForViews() {
    const QVariantList units = OptionChoices::computeUnits();
    QCOMPARE(units.size(), 4);
    // Entries follow declaration order, so index 1 is cpuAndGPU. "value" carries the enum as a
    // number, "rawValue" its text form.
    const QVariantMap second = units.at(1).toMap();
    QCOMPARE(second.value("value").toInt(), int(ComputeUnits::cpuAndGPU));
    QCOMPARE(second.value("rawValue").toString(), QStringLiteral("cpuAndGPU"));
    QCOMPARE(second.value("text").toString(), QStringLiteral("CPU and GPU"));
    QCOMPARE(second.value("shortText").toString(), QStringLiteral("CPU & GPU"));

    const QVariantList sizes = OptionChoices::outputSizes();
    QCOMPARE(sizes.first().toMap().value("rawValue").toString(), QStringLiteral("default"));
    QCOMPARE(sizes.last().toMap().value("value").toInt(), int(OutputSize::custom));
    // The key is absent, not empty, for an option without a short text, so a view can test for its
    // presence.
    QVERIFY(!sizes.first().toMap().contains("shortText"));

    // An origin's emoji comes as an image; the text beside it keeps its space.
    const QVariantMap origin = OptionChoices::modelOrigins().at(1).toMap();
    QCOMPARE(origin.value("text").toString(), QStringLiteral("📂 Diffusers"));
    QVERIFY(origin.value("hasSymbolImage").toBool());
    QCOMPARE(origin.value("textBesideSymbol").toString(), QStringLiteral(" Diffusers"));
    QCOMPARE(leadingSymbol(ModelOrigin::checkpoint), QStringLiteral("💽"));
    QVERIFY(!sizes.first().toMap().contains("hasSymbolImage"));
  }
};

QTEST_GUILESS_MAIN(TestConversionOptions)
#include "tst_ConversionOptions.moc"
