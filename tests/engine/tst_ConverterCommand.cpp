/*
 * Tests how the choices for a model, a ControlNet or a T2I-Adapter become the converter's argument
 * list and the steps of the run. Rows that need different builders hold a Build closure: the data
 * slot captures the choices by value, and the test slot calls the closure, so an exception rises
 * inside the try block that expects it. Arguments and steps are compared as whole lists, which
 * makes their order part of the contract. The last two pairs of slots cover choices for which no
 * command may be built.
 */
#include "engine/ConverterCommand.h"
#include "engine/ConverterError.h"

#include <QTest>
#include <functional>

using Step = Converter::Step;
using MissingInput = Converter::MissingInput;
using Steps = QList<Step>;
using Build = std::function<ConverterCommand()>;
// Test columns travel through Qt's meta-type system, so their types are declared to it. The macro
// specialises a Qt template and has to stand outside any namespace.
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(ModelChoices)

namespace {

QUrl file(const QString &path) {
  return QUrl::fromLocalFile(path);
}

// Hugging Face "owner/model" into /Users/u/Out on the neural engine, nothing else.
ModelChoices plainModel() {
  // Origin, compute units and compression keep their defaults. Rows built on this expect Hugging
  // Face, the neural engine and no quantization, so a changed default breaks them.
  ModelChoices choices;
  choices.outputLocation = file("/Users/u/Out");
  choices.huggingfaceIdentifier = QStringLiteral("owner/model");
  return choices;
}

// The arguments every model conversion of plainModel() starts with.
QStringList modelHead(const QString &units = "CPU_AND_NE",
                      const QString &attention = "SPLIT_EINSUM_V2") {
  // The identifier appears twice, as the model version and as the name of the resources folder,
  // with its slash kept. The first six entries do not depend on the origin; originPart() counts on
  // that number.
  return {"-o",
          "/Users/u/Out",
          "--bundle-resources-for-brevanto",
          "--clean-up-mlpackages",
          "--compute-unit",
          units,
          "--model-version",
          "owner/model",
          "--resources-dir-name",
          "owner/model",
          "--attention-implementation",
          attention};
}

// Steps start with initialize, end with cleanUp, never hold done and follow
// the declaration order the progress list relies on.
bool wellFormed(const Steps &steps) {
  // The size is tested first because first() and last() must not be called on an empty list.
  // is_sorted compares the enumerators by value, so moving a step within the enum changes what
  // passes here; a repeated step would still count as sorted.
  return steps.size() >= 2 && steps.first() == Step::initialize && steps.last() == Step::cleanUp &&
         !steps.contains(Step::done) && std::is_sorted(steps.begin(), steps.end());
}

// The origin arguments sit between the six common ones and the attention pair.
QStringList originPart(const QStringList &arguments) {
  // For a Hugging Face model the attention flag stands at index 10, so mid(6, 4) returns the
  // version pair and the folder-name pair. A checkpoint has three pairs, which puts the flag at 12
  // and returns six entries.
  const qsizetype attention = arguments.indexOf("--attention-implementation");
  return arguments.mid(6, attention - 6);
}

} // namespace

class TestConverterCommand : public QObject {
  Q_OBJECT

private slots:
  void modelExampleWithCompression() {
    ModelChoices choices = plainModel();
    choices.convertUnet = choices.convertTextEncoder = true;
    choices.convertVaeEncoder = choices.convertVaeDecoder = true;
    choices.t2iAdapterSupport = choices.controlNetSupport = true;
    choices.compression = Compression::quantizied6bit;

    const ConverterCommand command = modelCommand(choices, true);
    // The Unet's two support flags directly follow --convert-unet and come before the text
    // encoder. They add no step of their own: the step list has one entry per converted module,
    // then the compression.
    const QStringList expected =
        modelHead() + QStringList{"--convert-vae-encoder", "--convert-vae-decoder",
                                  "--convert-unet",        "--t2i-adapter-support",
                                  "--controlnet-support",  "--convert-text-encoder",
                                  "--quantize-nbits",      "6"};
    QCOMPARE(command.arguments, expected);
    QCOMPARE(command.steps, (Steps{Step::initialize, Step::convertVaeEncoder,
                                   Step::convertVaeDecoder, Step::convertUnet,
                                   Step::convertTextEncoder, Step::compressOutput, Step::cleanUp}));

    // Without compression support the choice is dropped without notice.
    const ConverterCommand older = modelCommand(choices, false);
    // The quantization pair stands last for these choices, so the list without its final two
    // entries is exactly what a converter without compression support should get.
    QCOMPARE(older.arguments, command.arguments.mid(0, command.arguments.size() - 2));
    QCOMPARE(older.arguments.last(), QStringLiteral("--convert-text-encoder"));
    QVERIFY(!older.steps.contains(Step::compressOutput));
  }

  void modelOptions_data() {
    QTest::addColumn<ModelChoices>("choices");
    QTest::addColumn<bool>("compressionSupported");
    QTest::addColumn<QStringList>("expectedArguments");
    QTest::addColumn<Steps>("expectedSteps");

    // Choosing no module is not an error: the command is still built, with nothing between the
    // first and the last step.
    QTest::newRow("no module") << plainModel() << true << modelHead()
                               << Steps{Step::initialize, Step::cleanUp};

    // --quantize-nbits follows the compression choice alone, while the compressOutput step also
    // needs a module that gets compressed. A VAE decoder is not one, so the flag appears without
    // the step; the text encoder in the next row brings both.
    ModelChoices decoderOnly = plainModel();
    decoderOnly.convertVaeDecoder = true;
    decoderOnly.compression = Compression::quantizied8bit;
    QTest::newRow("VAE decoder only, quantized but nothing to compress")
        << decoderOnly << true
        << modelHead() + QStringList{"--convert-vae-decoder", "--quantize-nbits", "8"}
        << Steps{Step::initialize, Step::convertVaeDecoder, Step::cleanUp};

    ModelChoices textEncoderOnly = plainModel();
    textEncoderOnly.convertTextEncoder = true;
    textEncoderOnly.compression = Compression::quantizied8bit;
    QTest::newRow("text encoder alone is compressed")
        << textEncoderOnly << true
        << modelHead() + QStringList{"--convert-text-encoder", "--quantize-nbits", "8"}
        << Steps{Step::initialize, Step::convertTextEncoder, Step::compressOutput, Step::cleanUp};

    // Chunking and the two conditioning supports are written only along with --convert-unet.
    // Without it they vanish, and the result equals that of the plain model.
    ModelChoices unetOptionsWithoutUnet = plainModel();
    unetOptionsWithoutUnet.chunkUnet = true;
    unetOptionsWithoutUnet.t2iAdapterSupport = true;
    unetOptionsWithoutUnet.controlNetSupport = true;
    QTest::newRow("Unet options dropped without the Unet")
        << unetOptionsWithoutUnet << true << modelHead() << Steps{Step::initialize, Step::cleanUp};

    // Differs from the row before in convertUnet alone, so that one switch is shown to bring all
    // three options back.
    ModelChoices chunked = unetOptionsWithoutUnet;
    chunked.convertUnet = true;
    QTest::newRow("Unet with chunking and both conditionings")
        << chunked << true
        << modelHead() + QStringList{"--convert-unet", "--chunk-unet", "--t2i-adapter-support",
                                     "--controlnet-support"}
        << Steps{Step::initialize, Step::convertUnet, Step::cleanUp};

    // Grows out of the chunked choices, so the Unet options stay set. Embeddings add a step ahead
    // of the conversions, whereas the LoRAs, --disable-cfg, the precision and the size change the
    // arguments but not the steps.
    ModelChoices everything = chunked;
    everything.embeddingsLocation = file("/e/embeddings");
    everything.convertVaeEncoder = everything.convertVaeDecoder = true;
    everything.convertTextEncoder = everything.convertSafetyChecker = true;
    everything.disableCfg = everything.precisionFull = true;
    // Both files follow a single --loras-to-merge, one argument each in list order, and the whole
    // number 1 is written as 1.00.
    everything.loRAsToMerge = {{file("/l/a.safetensors"), 0.5}, {file("/l/b.safetensors"), 1}};
    everything.compression = Compression::quantizied8bit;
    everything.customWidth = 768;
    everything.customHeight = 512;
    everything.variableSize = true;
    QTest::newRow("every option, in argument order")
        << everything << true
        << modelHead() + QStringList{"--embeddings-location",
                                     "/e/embeddings",
                                     "--convert-vae-encoder",
                                     "--convert-vae-decoder",
                                     "--convert-unet",
                                     "--chunk-unet",
                                     "--t2i-adapter-support",
                                     "--controlnet-support",
                                     "--convert-text-encoder",
                                     "--convert-safety-checker",
                                     "--disable-cfg",
                                     "--loras-to-merge",
                                     "/l/a.safetensors:0.50",
                                     "/l/b.safetensors:1.00",
                                     "--quantize-nbits",
                                     "8",
                                     "--precision-full",
                                     "--output-w",
                                     "768",
                                     "--output-h",
                                     "512",
                                     "--multisize"}
        << Steps{Step::initialize,           Step::loadEmbeddings, Step::convertVaeEncoder,
                 Step::convertVaeDecoder,    Step::convertUnet,    Step::convertTextEncoder,
                 Step::convertSafetyChecker, Step::compressOutput, Step::cleanUp};

    // The compute units reach the command in two places: the --compute-unit value and the
    // attention implementation, which turns to ORIGINAL for CPU and GPU.
    ModelChoices gpuCustomSize = plainModel();
    gpuCustomSize.computeUnits = ComputeUnits::cpuAndGPU;
    gpuCustomSize.customWidth = 768;
    gpuCustomSize.customHeight = 512;
    QTest::newRow("CPU and GPU with a custom size")
        << gpuCustomSize << true
        << modelHead("CPU_AND_GPU", "ORIGINAL") +
               QStringList{"--output-w", "768", "--output-h", "512"}
        << Steps{Step::initialize, Step::cleanUp};

    // Presence decides, not the value: a height of 0 is written, and the width that was never set
    // leaves no --output-w. The attention stays SPLIT_EINSUM_V2, since "all" does not switch it.
    ModelChoices heightOnly = plainModel();
    heightOnly.computeUnits = ComputeUnits::all;
    heightOnly.customHeight = 0;
    QTest::newRow("a present zero height is still written")
        << heightOnly << true << modelHead("ALL") + QStringList{"--output-h", "0"}
        << Steps{Step::initialize, Step::cleanUp};
  }
  void modelOptions() {
    QFETCH(ModelChoices, choices);
    QFETCH(bool, compressionSupported);
    QFETCH(QStringList, expectedArguments);
    QFETCH(Steps, expectedSteps);
    const ConverterCommand command = modelCommand(choices, compressionSupported);
    QCOMPARE(command.arguments, expectedArguments);
    QCOMPARE(command.steps, expectedSteps);
    // The lists already match at this point, so this also checks the row itself: expected steps
    // that are out of declaration order fail even when the builder agrees with them.
    QVERIFY(wellFormed(command.steps));
  }

  void origins_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QStringList>("expected");

    // Takes the inputs of all three origins at once, so a row can fill in those its origin does
    // not use and show that they are ignored. An empty pair of braces means an absent location.
    const auto model = [](ModelOrigin origin, std::optional<QUrl> diffusers,
                          std::optional<QUrl> checkpoint, const QString &identifier) {
      ModelChoices choices = plainModel();
      choices.origin = origin;
      choices.diffusersLocation = diffusers;
      choices.checkpointLocation = checkpoint;
      choices.huggingfaceIdentifier = identifier;
      return Build([choices] { return modelCommand(choices, true); });
    };
    const auto controlNet = [](ModelOrigin origin, std::optional<QUrl> diffusers,
                               std::optional<QUrl> checkpoint, const QString &identifier) {
      // Starts from empty choices instead of plainModel(), so the output location has to be set
      // here; without it the builder would throw before it reached the origin.
      ControlNetChoices choices;
      choices.outputLocation = file("/Users/u/Out");
      choices.origin = origin;
      choices.diffusersLocation = diffusers;
      choices.checkpointLocation = checkpoint;
      choices.huggingfaceIdentifier = identifier;
      return Build([choices] { return controlNetCommand(choices, true); });
    };

    QTest::newRow("model, Hugging Face; other locations ignored")
        << model(ModelOrigin::huggingface, file("/m/x"), file("/m/y.ckpt"), "owner/model")
        << QStringList{"--model-version", "owner/model", "--resources-dir-name", "owner/model"};
    // Only an empty identifier is refused. Spaces are neither trimmed nor rejected, and they reach
    // both arguments unchanged.
    QTest::newRow("model, identifier of spaces passes")
        << model(ModelOrigin::huggingface, {}, {}, "  ")
        << QStringList{"--model-version", "  ", "--resources-dir-name", "  "};
    // The folder's name serves as both the resources folder name and the model version. Here the
    // version comes last, while for Hugging Face it comes first.
    QTest::newRow("model, diffusers")
        << model(ModelOrigin::diffusers, file("/m/my-model"), {}, "")
        << QStringList{"--model-location", "/m/my-model",     "--resources-dir-name",
                       "my-model",         "--model-version", "my-model"};
    // Read literally, the part after the last slash is empty. The trailing slash has to go first,
    // or both names would be empty texts.
    QTest::newRow("model, diffusers folder URL with trailing slash")
        << model(ModelOrigin::diffusers, QUrl("file:///m/my-model/"), {}, "")
        << QStringList{"--model-location", "/m/my-model",     "--resources-dir-name",
                       "my-model",         "--model-version", "my-model"};
    QTest::newRow("model, diffusers path not percent-encoded")
        << model(ModelOrigin::diffusers, QUrl("file:///m/my%20model"), {}, "")
        << QStringList{"--model-location", "/m/my model",     "--resources-dir-name",
                       "my model",         "--model-version", "my model"};
    // Only the last extension is cut, so "sd-base.full.ckpt" gives "sd-base.full"; cutting at the
    // first dot would give "sd-base". The diffusers folder and the identifier are set too and must
    // not show up.
    QTest::newRow("model, checkpoint keeps inner dots of the stem")
        << model(ModelOrigin::checkpoint, file("/m/x"), file("/m/sd-base.full.ckpt"), "id")
        << QStringList{"--model-checkpoint-location",
                       "/m/sd-base.full.ckpt",
                       "--resources-dir-name",
                       "sd-base.full",
                       "--model-version",
                       "sd-base.full"};
    QTest::newRow("model, checkpoint without extension")
        << model(ModelOrigin::checkpoint, {}, file("/m/weights"), "")
        << QStringList{"--model-checkpoint-location",
                       "/m/weights",
                       "--resources-dir-name",
                       "weights",
                       "--model-version",
                       "weights"};
    QTest::newRow("ControlNet, Hugging Face")
        << controlNet(ModelOrigin::huggingface, {}, {}, "lllyasviel/canny")
        << QStringList{"--controlnet-version", "lllyasviel/canny", "--resources-dir-name",
                       "lllyasviel/canny"};
    QTest::newRow("ControlNet, diffusers")
        << controlNet(ModelOrigin::diffusers, file("/c/canny"), file("/c/x.pt"), "")
        << QStringList{"--controlnet-location", "/c/canny", "--resources-dir-name", "canny",
                       "--controlnet-version",  "canny"};
    QTest::newRow("ControlNet, checkpoint")
        << controlNet(ModelOrigin::checkpoint, {}, file("/c/depth.safetensors"), "")
        << QStringList{"--controlnet-checkpoint-location",
                       "/c/depth.safetensors",
                       "--resources-dir-name",
                       "depth",
                       "--controlnet-version",
                       "depth"};
  }
  void origins() {
    QFETCH(Build, build);
    QFETCH(QStringList, expected);
    // Only the slice that depends on the origin is compared; the common head and the attention
    // pair are covered by the tests that compare whole lists.
    QCOMPARE(originPart(build().arguments), expected);
  }

  void controlNetAndAdapter_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QStringList>("expectedArguments");
    QTest::addColumn<Steps>("expectedSteps");

    ControlNetChoices controlNet;
    controlNet.outputLocation = file("/o");
    controlNet.huggingfaceIdentifier = "c/n";
    controlNet.customWidth = 768;
    controlNet.customHeight = 512;
    controlNet.variableSize = true;
    controlNet.compression = Compression::quantizied6bit;
    // Holds everything but the quantization pair, so the compressed and the unsupported row can
    // share it. A ControlNet gets its size arguments before --quantize-nbits, whereas the model
    // command writes them after it.
    const QStringList controlNetArguments{"-o",
                                          "/o",
                                          "--bundle-resources-for-brevanto",
                                          "--clean-up-mlpackages",
                                          "--compute-unit",
                                          "CPU_AND_NE",
                                          "--controlnet-version",
                                          "c/n",
                                          "--resources-dir-name",
                                          "c/n",
                                          "--attention-implementation",
                                          "SPLIT_EINSUM_V2",
                                          "--output-w",
                                          "768",
                                          "--output-h",
                                          "512",
                                          "--multisize"};
    QTest::newRow("ControlNet, compressed")
        << Build([controlNet] { return controlNetCommand(controlNet, true); })
        << controlNetArguments + QStringList{"--quantize-nbits", "6"}
        << Steps{Step::initialize, Step::convertControlNet, Step::compressOutput, Step::cleanUp};
    // The same choices without compression support: both the flag pair and the compressOutput step
    // disappear, and no error is raised.
    QTest::newRow("ControlNet, compression unsupported")
        << Build([controlNet] { return controlNetCommand(controlNet, false); })
        << controlNetArguments << Steps{Step::initialize, Step::convertControlNet, Step::cleanUp};

    AdapterChoices adapter;
    adapter.outputLocation = file("/o");
    adapter.huggingfaceIdentifier = "t/a";
    adapter.computeUnits = ComputeUnits::cpuAndGPU;
    const QStringList adapterArguments{"-o",
                                       "/o",
                                       "--bundle-resources-for-brevanto",
                                       "--clean-up-mlpackages",
                                       "--compute-unit",
                                       "CPU_AND_GPU",
                                       "--t2i-adapter-version",
                                       "t/a",
                                       "--resources-dir-name",
                                       "t/a",
                                       "--attention-implementation",
                                       "ORIGINAL"};
    QTest::newRow("T2I-Adapter, full size")
        << Build([adapter] { return adapterCommand(adapter, true); }) << adapterArguments
        << Steps{Step::initialize, Step::convertAdapter, Step::cleanUp};
    // A copy, so the full-size row keeps its own choices. Setting just the width shows that width
    // and height are written independently.
    AdapterChoices compressedAdapter = adapter;
    compressedAdapter.compression = Compression::quantizied8bit;
    compressedAdapter.customWidth = 512;
    QTest::newRow("T2I-Adapter, compressed with a width")
        << Build([compressedAdapter] { return adapterCommand(compressedAdapter, true); })
        << adapterArguments + QStringList{"--output-w", "512", "--quantize-nbits", "8"}
        << Steps{Step::initialize, Step::convertAdapter, Step::compressOutput, Step::cleanUp};
  }
  void controlNetAndAdapter() {
    QFETCH(Build, build);
    QFETCH(QStringList, expectedArguments);
    QFETCH(Steps, expectedSteps);
    const ConverterCommand command = build();
    QCOMPARE(command.arguments, expectedArguments);
    QCOMPARE(command.steps, expectedSteps);
    QVERIFY(wellFormed(command.steps));
  }

  void missingInputs_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<MissingInput>("expected");

    // Two inputs are missing at once, which fixes the order of the checks: the output location is
    // tested before the input of the origin.
    ModelChoices noOutput = plainModel();
    noOutput.outputLocation.reset();
    noOutput.huggingfaceIdentifier.clear();
    QTest::newRow("model: output wins over an empty identifier")
        << Build([noOutput] { return modelCommand(noOutput, true); })
        << MissingInput::noOutputLocation;

    // The diffusers folder is set but the origin is still Hugging Face, so the folder must not
    // stand in for the empty identifier.
    ModelChoices emptyIdentifier = plainModel();
    emptyIdentifier.huggingfaceIdentifier.clear();
    emptyIdentifier.diffusersLocation = file("/m/x");
    QTest::newRow("model: empty identifier")
        << Build([emptyIdentifier] { return modelCommand(emptyIdentifier, true); })
        << MissingInput::noHuggingfaceIdentifier;

    // The checkpoint is set, and the identifier from plainModel() as well, yet only the location
    // that belongs to the chosen origin counts.
    ModelChoices noDiffusers = plainModel();
    noDiffusers.origin = ModelOrigin::diffusers;
    noDiffusers.checkpointLocation = file("/m/x.ckpt");
    QTest::newRow("model: diffusers absent, checkpoint present")
        << Build([noDiffusers] { return modelCommand(noDiffusers, true); })
        << MissingInput::noDiffusersLocation;

    ModelChoices noCheckpoint = plainModel();
    noCheckpoint.origin = ModelOrigin::checkpoint;
    noCheckpoint.diffusersLocation = file("/m/x");
    QTest::newRow("model: checkpoint absent")
        << Build([noCheckpoint] { return modelCommand(noCheckpoint, true); })
        << MissingInput::noCheckpointLocation;

    ControlNetChoices controlNet;
    controlNet.outputLocation = file("/o");
    controlNet.origin = ModelOrigin::diffusers;
    controlNet.checkpointLocation = file("/c/x.pt");
    QTest::newRow("ControlNet: diffusers absent, checkpoint present")
        << Build([controlNet] { return controlNetCommand(controlNet, true); })
        << MissingInput::noDiffusersLocation;
    // The checkpoint is absent as well, so a ControlNet is shown to follow the same order of
    // checks as a model.
    ControlNetChoices controlNetNoOutput;
    controlNetNoOutput.origin = ModelOrigin::checkpoint;
    QTest::newRow("ControlNet: no output")
        << Build([controlNetNoOutput] { return controlNetCommand(controlNetNoOutput, true); })
        << MissingInput::noOutputLocation;

    AdapterChoices adapter;
    adapter.outputLocation = file("/o");
    QTest::newRow("T2I-Adapter: empty identifier")
        << Build([adapter] { return adapterCommand(adapter, true); })
        << MissingInput::noHuggingfaceIdentifier;
    // Default choices lack both the output and the identifier; the output is reported first here
    // too.
    AdapterChoices adapterNoOutput;
    QTest::newRow("T2I-Adapter: no output")
        << Build([adapterNoOutput] { return adapterCommand(adapterNoOutput, true); })
        << MissingInput::noOutputLocation;
  }
  void missingInputs() {
    QFETCH(Build, build);
    QFETCH(MissingInput, expected);
    try {
      build();
      // Reached only when the builder returns normally. Without this line a builder that accepted
      // the incomplete choices would let the row pass.
      QFAIL("no ArgumentError was thrown");
    } catch (const ArgumentError &error) {
      QCOMPARE(error.missing(), expected);
      // Caught as any ConverterError, it still says what is missing.
      QVERIFY(!error.message().isEmpty());
    }
  }

  // A name that was not valid UTF-8 reaches the choices with U+FFFD in place of
  // its bad bytes (as stored settings can still hold it): the run is refused,
  // naming the location, wherever the location is used.
  void unrepresentableLocations_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("path");
    // Ends in U+FFFD, the character that decoding leaves where bytes were not valid UTF-8. The
    // original bytes cannot be recovered from it, so such a path no longer names the file.
    const QString lost = QStringLiteral("/m/caf") + QChar(QChar::ReplacementCharacter);
    const auto model = [](const std::function<void(ModelChoices &)> &change) {
      // The choices are made afresh on each call and then altered by the row's function, so a row
      // states only the one location that it spoils.
      return Build([change] {
        ModelChoices choices = plainModel();
        change(choices);
        return modelCommand(choices, true);
      });
    };
    QTest::newRow("output folder")
        << model([lost](ModelChoices &c) { c.outputLocation = file(lost); }) << lost;
    QTest::newRow("diffusers folder") << model([lost](ModelChoices &c) {
      c.origin = ModelOrigin::diffusers;
      c.diffusersLocation = file(lost);
    }) << lost;
    // The byte E9 is not valid UTF-8 before a dot, so reading the path yields U+FFFD in its place.
    // The expected path is therefore the lost name with ".ckpt" after it, not the percent-encoded
    // text.
    QTest::newRow("checkpoint, percent-encoded bytes") << model([](ModelChoices &c) {
      c.origin = ModelOrigin::checkpoint;
      c.checkpointLocation = QUrl("file:///m/caf%E9.ckpt");
    }) << lost + ".ckpt";
    QTest::newRow("embeddings folder")
        << model([lost](ModelChoices &c) { c.embeddingsLocation = file(lost); }) << lost;
    // The file travels inside a combined "path:ratio" argument, but the error has to name the path
    // alone.
    QTest::newRow("LoRA file") << model([lost](ModelChoices &c) {
      c.loRAsToMerge = {LoRAInfo{file(lost), 1.0}};
    }) << lost;
    // Calls the ControlNet builder directly, since the helper above makes model choices only. The
    // identifier is filled in so that the bad location is the one thing left to refuse.
    QTest::newRow("ControlNet output folder") << Build([lost] {
      ControlNetChoices choices;
      choices.outputLocation = file(lost);
      choices.huggingfaceIdentifier = "o/n";
      return controlNetCommand(choices, true);
    }) << lost;
  }
  void unrepresentableLocations() {
    QFETCH(Build, build);
    QFETCH(QString, path);
    try {
      build();
      QFAIL("the run was built");
    } catch (const ConverterError &error) {
      // The path must stand between curly quotation marks, U+201C and U+201D. This check also
      // tells the error apart from an ArgumentError, which the same handler would catch; on
      // failure the actual message is printed.
      QVERIFY2(error.message().contains(QChar(0x201C) + path + QChar(0x201D)),
               qPrintable(error.message()));
      QVERIFY(error.message().contains("not valid in the file-name encoding (UTF-8)"));
    }
  }
};

QTEST_GUILESS_MAIN(TestConverterCommand)
#include "tst_ConverterCommand.moc"
