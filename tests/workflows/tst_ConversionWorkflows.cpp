/*
 * Checks the three conversion workflows without running the converter: which settings they read
 * and store, which arguments they derive, when they report themselves ready, and how a start is
 * refused. Every test works on a new, empty settings store that the workflows it builds share
 * through one services object. Some tests write text straight into the store or its file, past the
 * typed setters, to see how unknown values are read. Arguments are taken from a process that is
 * built but not started, and refused starts are recognised by an error or folder request together
 * with a null process.
 */
#include "ConvertControlNetViewModel.h"
#include "ConvertModelViewModel.h"
#include "ConvertT2IAdapterViewModel.h"
#include "PlatformWording.h"
#include "SettingsStore.h"
#include "TestServices.h"
#include "engine/ConverterError.h"
#include "engine/ExternalTools.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Settings, derived converter arguments, readiness and start-up failures of the
// three workflows. Runs of the converter are covered by tst_WorkflowRuns.
class TestConversionWorkflows : public QObject {
  Q_OBJECT

private:
  // Lives as long as the test object and supplies a path at which nothing exists.
  QTemporaryDir m_scratch;
  // Optional so that it can be rebuilt for each test: the store sits in a temporary folder that
  // goes away with it. The accessors below dereference it unchecked, so they may be used only
  // between init() and cleanup().
  std::optional<TestServices> m_services;

  SettingsStore &store() { return m_services->store(); }
  WorkflowServices &services() { return m_services->services(); }
  static QUrl file(const QString &path) { return QUrl::fromLocalFile(path); }
  // Goes around the store to put any text under a key, even one that no setter would write. The
  // temporary QSettings writes its change out when it is destroyed at the end of the statement.
  void writeRaw(const QString &key, const QString &text) {
    QSettings(store().fileName(), QSettings::IniFormat).setValue(key, text);
  }
  // Shows the text as stored, before any fallback is applied. A missing key gives an empty string.
  QString storedText(const QString &key) {
    return QSettings(store().fileName(), QSettings::IniFormat).value(key).toString();
  }
  // Builds the process only to read its arguments. The callers set an output folder and a source
  // first, since both are needed for a run.
  static QStringList argumentsOf(const ConversionWorkflow &workflow) {
    return workflow.buildProcess()->arguments();
  }
  // The value written after a flag, or a null string when the flag is absent.
  static QString valueAfter(const QStringList &arguments, const QString &flag) {
    // A flag that stands last has no value after it and is treated like an absent one, which also
    // keeps the index in range.
    const qsizetype at = arguments.indexOf(flag);
    return at < 0 || at + 1 >= arguments.size() ? QString() : arguments.at(at + 1);
  }
  // Entries of a folder named by its bytes, which QDir cannot name when they are not UTF-8.
  static int entryCount(const QByteArray &folder) {
    // The bytes go to the system unchanged. Passing through QString would replace an invalid byte
    // and name a different folder.
    DIR *directory = ::opendir(folder.constData());
    if (directory == nullptr) {
      // No real count is negative, so a folder that cannot be opened fails the comparison instead
      // of passing as empty.
      return -1;
    }
    int count = 0;
    while (const dirent *entry = ::readdir(directory)) {
      // The comparison adds 1 or 0, leaving out the two entries that every folder lists for itself
      // and its parent.
      count += qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0;
    }
    ::closedir(directory);
    return count;
  }
  // Lets one data table cover several workflows. Any kind other than "model" and "controlNet"
  // gives the adapter, so a misspelt kind would quietly test that one. Tests that need more than
  // the base class offers cast the result.
  std::unique_ptr<ConversionWorkflow> workflowOfKind(const QString &kind) {
    if (kind == "model") {
      return std::make_unique<ConvertModelViewModel>(services());
    }
    if (kind == "controlNet") {
      return std::make_unique<ConvertControlNetViewModel>(services());
    }
    return std::make_unique<ConvertT2IAdapterViewModel>(services());
  }

private slots:
  void initTestCase() { QVERIFY(m_scratch.isValid()); }

  // Qt Test calls this before every test function and again before every data row, so no setting
  // carries over from one row to the next.
  void init() { m_services.emplace(); }
  void cleanup() { m_services.reset(); }

  // Pins the values seen when no key is stored. They differ from the fallback for unknown text in
  // one case: a missing conditioning support reads as both, an unrecognised one as none.
  void aFreshStoreGivesEveryDefault() {
    ConvertModelViewModel model(services());
    QCOMPARE(model.origin(), ModelOrigin::huggingface);
    QCOMPARE(model.huggingfaceIdentifier(), QString());
    QCOMPARE(model.diffusersLocation(), std::nullopt);
    QCOMPARE(model.checkpointLocation(), std::nullopt);
    QCOMPARE(model.outputLocation(), std::nullopt);
    QCOMPARE(model.computeUnits(), ComputeUnits::cpuAndNeuralEngine);
    QCOMPARE(model.outputSize(), OutputSize::variable);
    QCOMPARE(model.customWidth(), 512);
    QCOMPARE(model.customHeight(), 512);
    QCOMPARE(model.compression(), Compression::fullSize);
    QCOMPARE(model.conditioningSupport(), ConditioningSupport::both);
    QVERIFY(model.convertUnet());
    QVERIFY(model.convertTextEncoder());
    QVERIFY(model.convertVaeEncoder());
    QVERIFY(model.convertVaeDecoder());
    QVERIFY(!model.convertSafetyChecker());
    QVERIFY(!model.chunkUnet());
    QVERIFY(!model.loadEmbeddings());
    QCOMPARE(model.embeddingsLocation(), std::nullopt);
    QVERIFY(!model.precisionFull());
    QVERIFY(!model.disableCfg());
    QCOMPARE(model.loRAsToMerge()->count(), 0);
    // The origin is huggingface and the identifier is empty, so there is no source yet, although
    // four modules are on by default.
    QVERIFY(!model.isReady());
    QVERIFY(!model.showSuccess() && !model.showError() && !model.isCoreMLError());
    QVERIFY(!model.showOutputPicker() && model.process() == nullptr);

    ConvertControlNetViewModel controlNet(services());
    QCOMPARE(controlNet.origin(), ModelOrigin::huggingface);
    QCOMPARE(controlNet.compression(), Compression::fullSize);
    QVERIFY(!controlNet.isReady());
    ConvertT2IAdapterViewModel adapter(services());
    QCOMPARE(adapter.compression(), Compression::fullSize);
    QVERIFY(!adapter.isReady());
    // Reading never writes: the file still holds nothing.
    QVERIFY(QSettings(store().fileName(), QSettings::IniFormat).allKeys().isEmpty());
  }

  // Each row pairs a near miss of a valid text with the case it must read as. The last column is a
  // different valid case, used to show that the setting can still be changed afterwards.
  void unrecognisedTextsReadAsTheFallbackAndStayStored_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<QString>("fallbackText");
    QTest::addColumn<int>("other");
    // The stored spelling is "cpuAndGPU". Text in the style of the converter's own argument is not
    // understood here.
    QTest::newRow("compute units") << "compute_units"
                                   << "CPU_AND_GPU"
                                   << "computeUnits" << int(ComputeUnits::cpuAndNeuralEngine)
                                   << "cpuAndNeuralEngine" << int(ComputeUnits::all);
    // Matching is case-sensitive: "Variable" is not "variable". This row expects the right value
    // only because variable is also the fallback.
    QTest::newRow("output size") << "output_size"
                                 << "Variable"
                                 << "outputSize" << int(OutputSize::variable) << "variable"
                                 << int(OutputSize::custom);
    // The stored texts are spelt "quantizied6bit" and "quantizied8bit", so the usual spelling is
    // unknown. Correcting the stored spelling would make existing settings read as fullSize.
    QTest::newRow("compression") << "compression"
                                 << "quantized6bit"
                                 << "compression" << int(Compression::fullSize) << "fullSize"
                                 << int(Compression::quantizied8bit);
    // The leading space is not trimmed, so the text is unknown even though it contains a valid
    // word.
    QTest::newRow("conditioning reads as none, not the default both")
        << "conditioning_support"
        << " both"
        << "conditioningSupport" << int(ConditioningSupport::none) << "none"
        << int(ConditioningSupport::adapter);
    QTest::newRow("origin") << "model_origin"
                            << "local"
                            << "origin" << int(ModelOrigin::huggingface) << "huggingface"
                            << int(ModelOrigin::checkpoint);
  }
  void unrecognisedTextsReadAsTheFallbackAndStayStored() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, property);
    QFETCH(int, fallback);
    QFETCH(QString, fallbackText);
    QFETCH(int, other);
    // Written before the model is created, so the model meets the text as it would in an existing
    // settings file.
    writeRaw(key, text);
    ConvertModelViewModel model(services());

    // Access by property name lets one body test five settings; the enumeration value is compared
    // as an int.
    QCOMPARE(model.property(qPrintable(property)).toInt(), fallback);
    QCOMPARE(storedText(key), text);
    // Choosing the fallback case itself is what replaces the unrecognised text.
    QVERIFY(model.setProperty(qPrintable(property), fallback));
    // The getter already returned this case before the call. A setter that skipped equal values
    // would leave the unrecognised text in place.
    QCOMPARE(storedText(key), fallbackText);
    QVERIFY(model.setProperty(qPrintable(property), other));
    QCOMPARE(model.property(qPrintable(property)).toInt(), other);
    // A value outside the enumeration is ignored.
    QVERIFY(model.setProperty(qPrintable(property), 99));
    QCOMPARE(model.property(qPrintable(property)).toInt(), other);
  }

  // The table crosses output size with compute units for all three kinds. The multisize column is
  // about one flag for variable sizes, and the chunk column matters for the model alone.
  void sizeArgumentsFollowOutputSizeAndComputeUnits_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outputSize");
    QTest::addColumn<ComputeUnits>("units");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("multisize");
    QTest::addColumn<bool>("chunk");
    const QString none;
    for (const QString kind : {"model", "controlNet", "adapter"}) {
      // Starts a row with the kind in its first column, so each call below supplies the remaining
      // six. The return type is spelt out because a plain auto would try to copy the row, which
      // cannot be copied.
      const auto row = [&](const char *name) -> QTestData & {
        return QTest::addRow("%s: %s", qPrintable(kind), name) << kind;
      };
      // The only combination that passes a width and a height: custom size together with CPU and
      // GPU.
      row("custom, CPU and GPU") << "custom" << ComputeUnits::cpuAndGPU << "768"
                                 << "640" << false << true;
      // With the neural engine the custom numbers are withheld, but chunking is still passed.
      row("custom, CPU and NE") << "custom" << ComputeUnits::cpuAndNeuralEngine << none << none
                                << false << true;
      // Variable sizes on CPU and GPU give --multisize and rule out chunking, even though the
      // toggle is on.
      row("variable, CPU and GPU")
          << "variable" << ComputeUnits::cpuAndGPU << none << none << true << false;
      row("variable, CPU only") << "variable" << ComputeUnits::cpuOnly << none << none << false
                                << false;
      row("default, CPU and GPU") << "default" << ComputeUnits::cpuAndGPU << none << none << false
                                  << true;
      // An unknown size text must behave exactly like the variable row above, down to the withheld
      // chunking flag.
      row("unrecognised counts as variable")
          << "huge" << ComputeUnits::cpuAndGPU << none << none << true << false;
    }
  }
  void sizeArgumentsFollowOutputSizeAndComputeUnits() {
    QFETCH(QString, kind);
    QFETCH(QString, outputSize);
    QFETCH(ComputeUnits, units);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, multisize);
    QFETCH(bool, chunk);
    const auto workflow = workflowOfKind(kind);
    workflow->setOutputLocation(file("/out"));
    workflow->setHuggingfaceIdentifier("owner/name");
    // Set as text through the store because "huge" has no enumeration value that a setter could
    // take.
    store().setString("output_size", outputSize);
    workflow->setComputeUnits(units);
    // Both numbers are set in every row, so a missing width or height shows that the workflow held
    // it back, not that it had none.
    workflow->setCustomWidth(768);
    workflow->setCustomHeight(640);
    // The cast gives null for the other two kinds, which have no such toggle. Switching it on in
    // every model row means an absent --chunk-unet comes from the size and units.
    if (auto *model = qobject_cast<ConvertModelViewModel *>(workflow.get())) {
      model->setChunkUnet(true);
    }

    const QStringList arguments = argumentsOf(*workflow);
    QCOMPARE(valueAfter(arguments, "--output-w"), width);
    QCOMPARE(valueAfter(arguments, "--output-h"), height);
    QCOMPARE(arguments.contains("--multisize"), multisize);
    if (kind == "model") {
      QCOMPARE(arguments.contains("--chunk-unet"), chunk);
    }
  }

  // Availability is a question about the settings alone. The chunking toggle is never set here, so
  // the answer cannot depend on it.
  void chunkingIsAvailableOnlyWithTheUnetAndWithoutVariableSizesOnGpu_data() {
    QTest::addColumn<bool>("unet");
    QTest::addColumn<QString>("outputSize");
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("available");
    QTest::newRow("variable on CPU and GPU") << true << "variable"
                                             << "cpuAndGPU" << false;
    QTest::newRow("unrecognised size on CPU and GPU") << true << "huge"
                                                      << "cpuAndGPU" << false;
    QTest::newRow("custom on CPU and GPU") << true << "custom"
                                           << "cpuAndGPU" << true;
    QTest::newRow("variable on CPU and NE") << true << "variable"
                                            << "cpuAndNeuralEngine" << true;
    // "GPU" reads as CPU and NE, and that combination allows chunking with variable sizes.
    QTest::newRow("unrecognised units count as CPU and NE") << true << "variable"
                                                            << "GPU" << true;
    // Without the Unet there is nothing to chunk, whatever the size and units.
    QTest::newRow("no Unet") << false << "default"
                             << "cpuOnly" << false;
  }
  void chunkingIsAvailableOnlyWithTheUnetAndWithoutVariableSizesOnGpu() {
    QFETCH(bool, unet);
    QFETCH(QString, outputSize);
    QFETCH(QString, units);
    QFETCH(bool, available);
    ConvertModelViewModel model(services());
    model.setConvertUnet(unet);
    store().setString("output_size", outputSize);
    store().setString("compute_units", units);
    QCOMPARE(model.chunkUnetAvailable(), available);
  }

  void embeddingsArePassedOnlyWhenLoadingThem() {
    ConvertModelViewModel model(services());
    model.setOutputLocation(file("/out"));
    model.setHuggingfaceIdentifier("owner/name");
    // A location alone is not enough to pass the flag. The space in the name checks that the path
    // stays a single argument without quotes.
    model.setEmbeddingsLocation(file("/emb/my embeddings"));
    QVERIFY(!argumentsOf(model).contains("--embeddings-location"));
    model.setLoadEmbeddings(true);
    QCOMPARE(valueAfter(argumentsOf(model), "--embeddings-location"),
             QString("/emb/my embeddings"));
  }

  void conditioningSupportGivesBothFlags_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<bool>("controlNet");
    QTest::newRow("both") << "both" << true << true;
    QTest::newRow("adapter") << "adapter" << true << false;
    QTest::newRow("controlNet") << "controlNet" << false << true;
    QTest::newRow("none") << "none" << false << false;
    // The capital letter makes the text unknown, which reads as none, so neither flag is passed.
    QTest::newRow("unrecognised") << "Both" << false << false;
  }
  void conditioningSupportGivesBothFlags() {
    QFETCH(QString, stored);
    QFETCH(bool, adapter);
    QFETCH(bool, controlNet);
    ConvertModelViewModel model(services());
    model.setOutputLocation(file("/out"));
    model.setHuggingfaceIdentifier("owner/name");
    // Changed after the model was created: the arguments must follow the store's present text, not
    // a value remembered from construction.
    store().setString("conditioning_support", stored);
    const QStringList arguments = argumentsOf(model);
    QCOMPARE(arguments.contains("--t2i-adapter-support"), adapter);
    QCOMPARE(arguments.contains("--controlnet-support"), controlNet);
  }

  void moduleTogglesLoRAsAndCompressionReachTheCommandLine() {
    ConvertModelViewModel model(services());
    model.setOutputLocation(file("/out"));
    model.setHuggingfaceIdentifier("owner/name");
    // Clears the modules that are on by default, so that the safety checker is the only conversion
    // flag in the expected list.
    model.selectNone();
    model.setConvertSafetyChecker(true);
    model.setPrecisionFull(true);
    model.setDisableCfg(true);
    model.setCompression(Compression::quantizied6bit);
    model.loRAsToMerge()->append(file("/l/a.safetensors"));
    model.loRAsToMerge()->append(file("/l/b.safetensors"));
    // Index 1 is the second file. The first keeps its initial ratio, so the list must show 1.00
    // and 0.50, each written with two decimals after a colon.
    model.loRAsToMerge()->setRatio(1, 0.5);

    // The whole list is compared, so order and absences count too. The default units give
    // CPU_AND_NE and SPLIT_EINSUM_V2, and the default variable size adds no flag with them. The
    // identifier goes in as typed, slash included, unlike in the name of the converted folder.
    const QStringList expected = {"-o",
                                  "/out",
                                  "--bundle-resources-for-brevanto",
                                  "--clean-up-mlpackages",
                                  "--compute-unit",
                                  "CPU_AND_NE",
                                  "--model-version",
                                  "owner/name",
                                  "--resources-dir-name",
                                  "owner/name",
                                  "--attention-implementation",
                                  "SPLIT_EINSUM_V2",
                                  "--convert-safety-checker",
                                  "--disable-cfg",
                                  "--loras-to-merge",
                                  "/l/a.safetensors:1.00",
                                  "/l/b.safetensors:0.50",
                                  "--quantize-nbits",
                                  "6",
                                  "--precision-full"};
    QCOMPARE(argumentsOf(model), expected);

    // The compression setting is left as it was. Support is asked for when the arguments are
    // built, so the choice alone does not bring the flag.
    services().setCompressionSupported(false);
    QVERIFY(!argumentsOf(model).contains("--quantize-nbits"));
  }

  void eachWorkflowKeepsItsOwnSourceAndCompression() {
    ConvertModelViewModel model(services());
    ConvertControlNetViewModel controlNet(services());
    ConvertT2IAdapterViewModel adapter(services());
    // The spies watch the model while only the other two are written to. A count above zero would
    // mean that a private setting had been announced across workflows.
    QSignalSpy modelIdentifier(&model, &ConversionWorkflow::huggingfaceIdentifierChanged);
    QSignalSpy modelCompression(&model, &ConversionWorkflow::compressionChanged);

    adapter.setHuggingfaceIdentifier("owner/adapter");
    adapter.setCompression(Compression::quantizied6bit);
    controlNet.setOrigin(ModelOrigin::diffusers);
    controlNet.setDiffusersLocation(file("/c/net"));
    controlNet.setCompression(Compression::quantizied8bit);

    QCOMPARE(model.huggingfaceIdentifier(), QString());
    QCOMPARE(controlNet.huggingfaceIdentifier(), QString());
    QCOMPARE(model.compression(), Compression::fullSize);
    QCOMPARE(model.origin(), ModelOrigin::huggingface);
    QCOMPARE(model.diffusersLocation(), std::nullopt);
    QCOMPARE(modelIdentifier.count(), 0);
    QCOMPARE(modelCompression.count(), 0);
    // These two have prefixed keys of their own, while the model uses plain "compression".
    QCOMPARE(storedText("adapter_compression"), QString("quantizied6bit"));
    QCOMPARE(storedText("controlnet_compression"), QString("quantizied8bit"));
  }

  // Counterpart of the test before: these settings belong to all three workflows, and the writer
  // varies so that each kind takes a turn.
  void aSharedSettingWrittenByOneWorkflowIsAnnouncedByAll_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("output folder")
        << "controlNet" << QByteArray("outputLocation") << QVariant(file("/shared/out"));
    QTest::newRow("compute units")
        << "model" << QByteArray("computeUnits") << QVariant(int(ComputeUnits::cpuAndGPU));
    QTest::newRow("output size") << "adapter" << QByteArray("outputSize")
                                 << QVariant(int(OutputSize::custom));
    QTest::newRow("width") << "model" << QByteArray("customWidth") << QVariant(qint64(1024));
    QTest::newRow("height") << "controlNet" << QByteArray("customHeight") << QVariant(qint64(256));
  }
  void aSharedSettingWrittenByOneWorkflowIsAnnouncedByAll() {
    QFETCH(QString, writer);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    ConvertModelViewModel model(services());
    ConvertControlNetViewModel controlNet(services());
    ConvertT2IAdapterViewModel adapter(services());
    const QList<ConversionWorkflow *> workflows = {&model, &controlNet, &adapter};
    // The spies are held by pointer because a QSignalSpy cannot be copied or moved, as a growing
    // vector would require.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (ConversionWorkflow *workflow : workflows) {
      // The change signal is looked up from the property itself, so a new row needs no signal
      // name. A property without a notify signal would leave the spy with nothing to count.
      const QMetaProperty meta =
          workflow->metaObject()->property(workflow->metaObject()->indexOfProperty(property));
      spies.push_back(std::make_unique<QSignalSpy>(workflow, meta.notifySignal()));
    }

    ConversionWorkflow *writing = writer == "model"        ? workflows[0]
                                  : writer == "controlNet" ? workflows[1]
                                                           : workflows[2];
    QVERIFY(writing->setProperty(property, value));

    for (qsizetype i = 0; i < workflows.size(); ++i) {
      // Exactly one signal each, the writer included: none may miss the change and none may
      // announce it twice.
      QCOMPARE(spies[i]->count(), 1);
      QCOMPARE(workflows[i]->property(property), value);
    }
  }

  void readinessAndLocationNameFollowTheOrigin_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ModelOrigin>("origin");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QUrl>("diffusers");
    QTest::addColumn<QUrl>("checkpoint");
    QTest::addColumn<bool>("modules");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("name");
    const QUrl none;
    const QUrl folder = file("/m/sd-base/");
    const QUrl weights = file("/m/model.safetensors");
    // The adapter is left out because it has no origin to choose; it has a readiness test of its
    // own.
    for (const QString kind : {"model", "controlNet"}) {
      const auto row = [&](const char *name) -> QTestData & {
        return QTest::addRow("%s: %s", qPrintable(kind), name) << kind;
      };
      // A folder and a file are set as well, yet neither counts while the origin is huggingface.
      row("empty identifier") << ModelOrigin::huggingface << "" << folder << weights << true
                              << false << "";
      // The identifier is tested for being empty, not blank, so one space is enough to be ready.
      row("identifier of one space")
          << ModelOrigin::huggingface << " " << none << none << true << true << "";
      row("diffusers without folder")
          << ModelOrigin::diffusers << "owner/name" << none << weights << true << false << "";
      // The slash at the end of the folder must not turn the name into an empty text.
      row("diffusers with folder")
          << ModelOrigin::diffusers << "" << folder << none << true << true << "sd-base";
      row("checkpoint without file")
          << ModelOrigin::checkpoint << "owner/name" << folder << none << true << false << "";
      // The name shown keeps its extension. The converted folder, tested further down, is named
      // without it.
      row("checkpoint with file") << ModelOrigin::checkpoint << "" << none << weights << true
                                  << true << "model.safetensors";
      // The ControlNet has no modules: only the model needs one selected.
      row("all modules off") << ModelOrigin::checkpoint << "" << none << weights << false
                             << (kind == "controlNet") << "model.safetensors";
    }
  }
  void readinessAndLocationNameFollowTheOrigin() {
    QFETCH(QString, kind);
    QFETCH(ModelOrigin, origin);
    QFETCH(QString, identifier);
    QFETCH(QUrl, diffusers);
    QFETCH(QUrl, checkpoint);
    QFETCH(bool, modules);
    QFETCH(bool, ready);
    QFETCH(QString, name);
    ConvertModelViewModel model(services());
    ConvertControlNetViewModel controlNet(services());
    // The cast gives both branches the common base type, so the reference binds to the chosen
    // object itself.
    LocalOriginWorkflow &workflow =
        kind == "model" ? static_cast<LocalOriginWorkflow &>(model) : controlNet;
    QSignalSpy readiness(&workflow, &ConversionWorkflow::isReadyChanged);
    workflow.setOrigin(origin);
    workflow.setHuggingfaceIdentifier(identifier);
    workflow.setDiffusersLocationUrl(diffusers);
    workflow.setCheckpointLocationUrl(checkpoint);
    if (!modules) {
      // Done on the model even when the ControlNet is under test, which shows that the model's
      // modules do not affect it. Chunking is then switched on because it must not count as a
      // selected module.
      model.selectNone();
      model.setChunkUnet(true);
    }
    QCOMPARE(workflow.isReady(), ready);
    QCOMPARE(workflow.selectedLocationName(), name);
    // Rows that end as not ready need a signal too, so it announces that readiness may have
    // changed, not that it became true.
    QVERIFY(readiness.count() > 0);
  }

  void theAdapterIsReadyWithAnyNonEmptyIdentifier() {
    ConvertT2IAdapterViewModel adapter(services());
    QSignalSpy readiness(&adapter, &ConversionWorkflow::isReadyChanged);
    adapter.setHuggingfaceIdentifier(" ");
    QVERIFY(adapter.isReady());
    adapter.setHuggingfaceIdentifier("");
    QVERIFY(!adapter.isReady());
    // One signal for each of the two changes, to ready and back.
    QCOMPARE(readiness.count(), 2);
  }

  // Chunking is checked in both states: selectAll() must not switch it on, and selectNone() must
  // not switch it off.
  void selectAllAndNoneLeaveChunkingAlone() {
    ConvertModelViewModel model(services());
    model.selectNone();
    QVERIFY(!model.convertUnet() && !model.convertTextEncoder() && !model.convertVaeEncoder() &&
            !model.convertVaeDecoder() && !model.convertSafetyChecker());
    QVERIFY(!model.chunkUnet());
    model.selectAll();
    QVERIFY(model.convertUnet() && model.convertTextEncoder() && model.convertVaeEncoder() &&
            model.convertVaeDecoder() && model.convertSafetyChecker());
    QVERIFY(!model.chunkUnet());
    model.setChunkUnet(true);
    model.selectNone();
    QVERIFY(model.chunkUnet());
  }

  // The expected location is the output folder plus a name taken from the current origin. Without
  // a usable name it is the output folder itself, and without an output folder it is an empty URL.
  void convertedModelLocationIsNamedByTheOrigin_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QUrl>("output");
    QTest::addColumn<ModelOrigin>("origin");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QUrl>("location");
    QTest::addColumn<QUrl>("expected");
    const QUrl out = file("/out");
    QTest::newRow("identifier") << "model" << out << ModelOrigin::huggingface << "owner/name"
                                << QUrl() << file("/out/owner_name");
    // Every slash is replaced, not just the first, so the result is one folder and not a nested
    // path.
    QTest::newRow("adapter identifier")
        << "adapter" << out << ModelOrigin::huggingface << "a/b/c" << QUrl() << file("/out/a_b_c");
    QTest::newRow("empty identifier")
        << "adapter" << out << ModelOrigin::huggingface << "" << QUrl() << out;
    QTest::newRow("diffusers folder") << "controlNet" << out << ModelOrigin::diffusers << ""
                                      << file("/m/net/") << file("/out/net");
    QTest::newRow("checkpoint stem") << "model" << out << ModelOrigin::checkpoint << ""
                                     << file("/m/model.safetensors") << file("/out/model");
    // The identifier is filled in but belongs to another origin, so it must not be used as a
    // substitute name.
    QTest::newRow("checkpoint missing")
        << "model" << out << ModelOrigin::checkpoint << "owner/name" << QUrl() << out;
    QTest::newRow("no output folder")
        << "model" << QUrl() << ModelOrigin::huggingface << "owner/name" << QUrl() << QUrl();
  }
  void convertedModelLocationIsNamedByTheOrigin() {
    QFETCH(QString, kind);
    QFETCH(QUrl, output);
    QFETCH(ModelOrigin, origin);
    QFETCH(QString, identifier);
    QFETCH(QUrl, location);
    QFETCH(QUrl, expected);
    const auto workflow = workflowOfKind(kind);
    // Set through the property because it takes a QUrl, and the last row needs an empty one to
    // stand for no folder.
    QVERIFY(workflow->setProperty("outputLocation", output));
    workflow->setHuggingfaceIdentifier(identifier);
    // Null for the adapter, which works from the identifier alone. For the others only the
    // location that fits the origin is filled, so a name taken from the wrong source would show.
    if (auto *local = qobject_cast<LocalOriginWorkflow *>(workflow.get())) {
      local->setOrigin(origin);
      local->setDiffusersLocationUrl(origin == ModelOrigin::diffusers ? location : QUrl());
      local->setCheckpointLocationUrl(origin == ModelOrigin::checkpoint ? location : QUrl());
    }
    QCOMPARE(workflow->convertedModelLocation(), expected);
  }

  void showErrorOnlyDismisses() {
    ConvertT2IAdapterViewModel adapter(services());
    QSignalSpy errors(&adapter, &ConversionWorkflow::errorChanged);
    // The setter exists so that a view can close the message. Asking it to show one without an
    // error text does nothing and emits nothing.
    adapter.setShowError(true);
    QVERIFY(!adapter.showError());
    QCOMPARE(errors.count(), 0);

    adapter.setIsCoreMLError(true);
    adapter.setError("broken");
    QVERIFY(adapter.showError());
    // Dismissing clears the text and the Core ML flag together, so the next error does not inherit
    // the flag.
    adapter.setShowError(false);
    QCOMPARE(adapter.error(), QString());
    QVERIFY(!adapter.isCoreMLError());
  }

  // Start-up failures: nothing is built or launched and nothing is thrown.

  void aMissingOutputFolderRaisesTheFolderRequestFirst_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("model") << "model";
    QTest::newRow("controlNet") << "controlNet";
    QTest::newRow("adapter") << "adapter";
  }
  void aMissingOutputFolderRaisesTheFolderRequestFirst() {
    QFETCH(QString, kind);
    const auto workflow = workflowOfKind(kind);
    // The source is missing as well, but the folder is asked for first and no error text appears
    // beside the request.
    workflow->start();
    QVERIFY(workflow->showOutputPicker());
    QCOMPARE(workflow->error(), QString());
    QCOMPARE(workflow->process(), nullptr);
  }

  void missingSourcesAreReportedAsTexts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ModelOrigin>("origin");
    QTest::addColumn<QString>("message");
    QTest::newRow("model identifier")
        << "model" << ModelOrigin::huggingface << "Enter a valid identifier";
    QTest::newRow("model checkpoint")
        << "model" << ModelOrigin::checkpoint << "Enter a valid location";
    QTest::newRow("ControlNet diffusers")
        << "controlNet" << ModelOrigin::diffusers << "Enter a valid location";
    QTest::newRow("adapter identifier")
        << "adapter" << ModelOrigin::huggingface << "Enter a valid identifier";
  }
  void missingSourcesAreReportedAsTexts() {
    QFETCH(QString, kind);
    QFETCH(ModelOrigin, origin);
    QFETCH(QString, message);
    const auto workflow = workflowOfKind(kind);
    // The folder gets the start past the folder request, so that the missing source is the next
    // thing found. The identifier and both locations stay empty.
    workflow->setOutputLocation(file("/out"));
    if (auto *local = qobject_cast<LocalOriginWorkflow *>(workflow.get())) {
      local->setOrigin(origin);
    }
    workflow->start();
    QCOMPARE(workflow->error(), message);
    QVERIFY(!workflow->isCoreMLError());
    QVERIFY(!workflow->showOutputPicker());
    QCOMPARE(workflow->process(), nullptr);
  }

  // A real folder whose name is not valid UTF-8, handed over as the folder
  // dialog hands it (the bad byte decoded to U+FFFD) and as the settings file
  // holds it (percent-encoded): refused when chosen and again when a run is
  // built, with an error that names it, and nothing is written anywhere.
  void aFolderNameThatIsNotUtf8IsRefused() {
    QTemporaryDir parent;
    // The byte E9 opens a multi-byte sequence in UTF-8, and here nothing follows it, so the name
    // cannot be decoded.
    const QByteArray badName = QFile::encodeName(parent.path()) + "/caf\xE9";
    QCOMPARE(::mkdir(badName.constData(), 0700), 0);
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeBadName = qScopeGuard([&] { ::rmdir(badName.constData()); });
    // Decoding puts U+FFFD in place of the bad byte. The result is a readable name that no longer
    // leads to the folder.
    const QString shown = QFile::decodeName(badName);
    QVERIFY(shown.endsWith(QChar(QChar::ReplacementCharacter)));
    ConvertT2IAdapterViewModel workflow(services());
    workflow.setHuggingfaceIdentifier("owner/adapter");

    // The refusal also sets the error, which must contain the name as the user sees it.
    QVERIFY(!workflow.acceptsLocation(QUrl::fromLocalFile(shown)));
    QVERIFY2(workflow.error().contains(shown), qPrintable(workflow.error()));
    // Dismissed first, so that the empty error below belongs to the accepted parent folder.
    workflow.setShowError(false);
    QVERIFY(workflow.acceptsLocation(file(parent.path())));
    QCOMPARE(workflow.error(), QString());

    // Written straight to the file because acceptsLocation() has just refused this folder; the
    // start must refuse it again without relying on that earlier check. Slashes are left out of
    // the encoding so the path keeps its parts.
    writeRaw("output_location",
             QString::fromLatin1("file://" + QUrl::toPercentEncoding(badName, "/")));
    workflow.start();
    QCOMPARE(workflow.process(), nullptr);
    QVERIFY2(workflow.error().contains(shown), qPrintable(workflow.error()));
    QVERIFY(workflow.error().contains("Rename it and choose it again."));
    // The folder is still empty, and no folder named with U+FFFD stands beside it.
    QCOMPARE(entryCount(badName), 0);
    // The one entry is the badly named folder itself. A second would mean that something had
    // created a folder under the decoded name.
    QCOMPARE(entryCount(QFile::encodeName(parent.path())), 1);
  }

  // Neither an output folder nor an identifier is set, so all three checks would fail. The
  // compiler's must be the one that is reported.
  void aMissingCoreMLCompilerIsReportedBeforeAnythingElse() {
    const QString missing = m_scratch.filePath("no-such-xcrun");
    // Separate services over the same store, differing in the compiler path, which points at a
    // file that was never created.
    WorkflowServices withoutCompiler(store(), Logger::shared(),
                                     ExternalTools{BREVANTO_TEST_BUNDLE_DIR, missing}, true);
    ConvertModelViewModel model(withoutCompiler);
    // Records the flag at the moment the error is announced. A listener decides then how to
    // present the message, so setting the flag after the signal would be too late.
    bool flaggedWhenAnnounced = false;
    connect(&model, &ConversionWorkflow::errorChanged, this,
            [&] { flaggedWhenAnnounced = model.isCoreMLError(); });

    model.start();

    QVERIFY(flaggedWhenAnnounced);
    QVERIFY(model.isCoreMLError());
    QCOMPARE(model.error(), model.coreMLCompilerMissingMessage());
    QVERIFY(model.error().startsWith("CoreMLCompiler not available.\n"));
    // Only the wording for other platforms has to name the path that was tried.
    if (!PlatformWording().isMacOS()) {
      QVERIFY(model.error().contains(missing));
    }
    // The output folder is missing too, but the start ended before it was asked for.
    QVERIFY(!model.showOutputPicker());
    QCOMPARE(model.process(), nullptr);
    model.setShowError(false);
    QVERIFY(!model.showError() && !model.isCoreMLError());
  }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestConversionWorkflows)
#include "tst_ConversionWorkflows.moc"
