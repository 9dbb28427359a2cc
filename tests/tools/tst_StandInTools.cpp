/*
 * Starts the bundled command-line tools as child processes and checks how they exit, what they
 * write and which files they leave. The _data slots supply table rows, each test turns a row into
 * arguments and environment knobs, and runTool starts the tool, waits for it and returns a
 * ToolRun. Helpers such as stepMarkers and entriesOf then reduce the output or the folder to lists
 * that can be compared whole. Two tests drive QProcess directly, because they need the process
 * while it is still running. Tests that run the converter give it a temporary folder of their own,
 * so nothing carries over from one to the next.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// Result of one finished run. Standard error stays cut up as it was read, because some tests check
// where reads ended; the others use output() or lines(), which join the pieces first.
struct ToolRun {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QList<QByteArray> chunks; // standard error, where the tool writes, one entry per read
  QByteArray standardOutput;

  QByteArray output() const { return chunks.join(); }
  // Splits at line feeds and drops the one empty element that a final line feed leaves, so
  // "a\nb\n" gives two lines, not three. Blank lines in the middle stay, and carriage returns are
  // not split, so all redraws of a progress bar remain one line. Empty output gives an empty list,
  // on which first() and last() must not be called.
  QByteArrayList lines() const {
    QByteArrayList result = output().split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
      result.removeLast();
    }
    return result;
  }
};

// The macro must expand to a narrow string literal, since it is joined with the slash at compile
// time. Tools are started by this full path, so a program of the same name on PATH is not picked
// up.
QString bundled(const QString &name) {
  return QStringLiteral(BREVANTO_TEST_BUNDLE_DIR "/") + name;
}

// Knobs given as "NAME=value"; inherited stand-in knobs are dropped so a
// developer's shell cannot change what a test sees.
QProcessEnvironment toolEnvironment(const QStringList &knobs) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // keys() returns a separate list, so removing entries inside the loop does not disturb the
  // iteration.
  for (const QString &key : environment.keys()) {
    if (key.startsWith(QLatin1String("BREVANTO_STANDIN_"))) {
      environment.remove(key);
    }
  }
  // Inserted before the knobs so that a test can still override it; the termination test does so
  // with 0.05.
  environment.insert(QStringLiteral("BREVANTO_STANDIN_DELAY"), QStringLiteral("0"));
  for (const QString &knob : knobs) {
    // Splits at the first equals sign, so a value may contain more of them: "A=b=c" sets A to
    // "b=c". Each knob needs at least one equals sign.
    const qsizetype separator = knob.indexOf(QLatin1Char('='));
    environment.insert(knob.left(separator), knob.mid(separator + 1));
  }
  return environment;
}

// Runs a tool to its end and returns everything it wrote. No event loop is needed: waitForFinished
// handles the pipes itself and emits the ready-read signal while it waits. The caller is blocked
// for up to a minute.
ToolRun runTool(const QString &name, const QStringList &arguments, const QStringList &knobs = {}) {
  QProcess process;
  process.setProcessEnvironment(toolEnvironment(knobs));
  // A tool that reads standard input gets end of file at once instead of waiting for a terminal.
  process.setStandardInputFile(QProcess::nullDevice());
  ToolRun run;
  // Reading at each signal records what had arrived by then as one chunk. A single read at the end
  // would lose the boundaries that replaysChunksVerbatim and the one-write check depend on.
  QObject::connect(&process, &QProcess::readyReadStandardError,
                   [&] { run.chunks.append(process.readAllStandardError()); });
  process.start(bundled(name), arguments);
  // After a timeout the tool is killed, and the second wait lets QProcess collect its end, so that
  // the exit code and status read below are final. A killed tool shows up as CrashExit.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
  }
  // Picks up bytes that no signal has handed over. An empty remainder is not stored, because it
  // would add a chunk and spoil the check that one write arrives as exactly one.
  if (const QByteArray rest = process.readAllStandardError(); !rest.isEmpty()) {
    run.chunks.append(rest);
  }
  run.standardOutput = process.readAllStandardOutput();
  run.exitCode = process.exitCode();
  run.exitStatus = process.exitStatus();
  return run;
}

// Options shared by the converter runs. Tests append their own after these, so a row that names
// one of these options again, such as --compute-unit, passes it twice.
QStringList commonArguments(const QString &outputFolder) {
  return {"-o",
          outputFolder,
          "--bundle-resources-for-brevanto",
          "--clean-up-mlpackages",
          "--compute-unit",
          "CPU_AND_NE"};
}

// What the application writes for a default model from the hub.
QStringList defaultModelArguments(const QString &outputFolder) {
  // Asks for four modules and for quantization. The expected marker lists and the bar count in
  // writesRecordsAndBarsLikeTheRealTool rest on this, so another --convert option here means
  // changing them too.
  return commonArguments(outputFolder) + QStringList{"--model-version",
                                                     "owner/model",
                                                     "--resources-dir-name",
                                                     "owner/model",
                                                     "--attention-implementation",
                                                     "SPLIT_EINSUM_V2",
                                                     "--convert-vae-encoder",
                                                     "--convert-vae-decoder",
                                                     "--convert-unet",
                                                     "--t2i-adapter-support",
                                                     "--controlnet-support",
                                                     "--convert-text-encoder",
                                                     "--quantize-nbits",
                                                     "6"};
}

// Matches a whole line that announces a step and captures the text after the logger prefix.
// "Converting" must be followed by a single word, so "INFO:__main__:Converting unet" matches while
// a longer sentence starting the same way does not. The pattern is built once, on the first call.
const QRegularExpression &stepMarker() {
  static const QRegularExpression pattern(
      QStringLiteral("^INFO:__main__:(Converting \\S+|Loading embeddings|Quantizing weights|"
                     "Bundling resources for Brevanto|MLPackages removed)$"));
  return pattern;
}

// Keeps the step announcements in the order written, repeats included, and without their prefix:
// "INFO:__main__:Quantizing weights" becomes "Quantizing weights". Progress bars and other records
// are skipped. A run without any step gives an empty list.
QStringList stepMarkers(const ToolRun &run) {
  QStringList markers;
  for (const QByteArray &line : run.lines()) {
    const auto match = stepMarker().match(QString::fromUtf8(line));
    if (match.hasMatch()) {
      markers << match.captured(1);
    }
  }
  return markers;
}

// Lists names sorted with capitals before small letters, so expected lists must put
// "Unet.mlmodelc" before "arguments.json". Hidden entries are left out, and a folder that does not
// exist gives an empty list.
QStringList entriesOf(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds the input for the replay knob: each chunk is its size in decimal, a line feed, then its
// bytes, with nothing between chunks. "abc" becomes "3\nabc" and an empty chunk "0\n". Because the
// size is given up front, a chunk may itself contain line feeds, zero bytes or digits.
QByteArray replayFile(const QList<QByteArray> &chunks) {
  QByteArray file;
  for (const QByteArray &chunk : chunks) {
    file += QByteArray::number(chunk.size()) + '\n' + chunk;
  }
  return file;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the _data suffix fills the table for
// the slot of the same name. QFETCH looks a column up by name and type, so addColumn and QFETCH
// must be changed together.
class TestStandInTools : public QObject {
  Q_OBJECT

private slots:
  void rejectsArgumentsLikeAnArgumentParser_data() {
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<QStringList>("knobs");
    QTest::addColumn<QString>("errorLine");

    QTest::newRow("unknown flag") << QStringList{"--frobnicate"} << QStringList{}
                                  << "BrevantoTools: error: unrecognized arguments: --frobnicate";
    // This text is the common beginning of --convert-vae-encoder and --convert-vae-decoder. The
    // expected message is the one for an unknown option, so prefixes are not completed.
    QTest::newRow("abbreviation is not a flag")
        << QStringList{"--convert-vae"} << QStringList{}
        << "BrevantoTools: error: unrecognized arguments: --convert-vae";
    // The option comes last on the command line, so no argument is left to serve as its value.
    QTest::newRow("missing value") << QStringList{"--model-version"} << QStringList{}
                                   << "BrevantoTools: error: argument --model-version: expected "
                                      "one argument";
    // commonArguments has already passed a valid --compute-unit, so this row also shows that a
    // repeated option has its later value checked.
    QTest::newRow("invalid compute unit")
        << QStringList{"--compute-unit", "GPU"} << QStringList{}
        << "BrevantoTools: error: argument --compute-unit: invalid choice: 'GPU' (choose from "
           "'CPU_AND_NE', 'CPU_AND_GPU', 'CPU_ONLY', 'ALL')";
    QTest::newRow("invalid bit count")
        << QStringList{"--quantize-nbits", "4"} << QStringList{}
        << "BrevantoTools: error: argument --quantize-nbits: invalid choice: 4 (choose from 6, 8)";
    QTest::newRow("width not a number")
        << QStringList{"--output-w", "wide"} << QStringList{}
        << "BrevantoTools: error: argument --output-w: invalid int value: 'wide'";
    // Joined to the output folder, ".." would name its parent, so the name is expected to be
    // refused before anything is written.
    QTest::newRow("resources folder would leave -o")
        << QStringList{"--resources-dir-name", ".."} << QStringList{}
        << "BrevantoTools: error: argument --resources-dir-name: not a usable folder name: '..'";
    // The failure knob alone ends a run with exit code 1. Expecting 2 and the usage text here
    // shows that arguments are checked before the knobs take effect.
    QTest::newRow("argument error wins over knobs")
        << QStringList{"--frobnicate"}
        << QStringList{"BREVANTO_STANDIN_FLOOD=10", "BREVANTO_STANDIN_FAIL_AT=unet"}
        << "BrevantoTools: error: unrecognized arguments: --frobnicate";
  }

  void rejectsArgumentsLikeAnArgumentParser() {
    QFETCH(QStringList, extraArguments);
    QFETCH(QStringList, knobs);
    QFETCH(QString, errorLine);
    QTemporaryDir temporary;
    // Only a name at this point. The folder is not created here, so the last check can tell
    // whether the tool made it despite the bad arguments.
    const QString output = temporary.filePath("Out");

    const ToolRun run = runTool("BrevantoTools", commonArguments(output) + extraArguments, knobs);

    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    // Bad arguments end with 2, while failures during the work are expected to end with 1, so a
    // caller can tell them apart.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.standardOutput.isEmpty(), run.standardOutput.constData());
    QVERIFY2(run.output().startsWith("usage: BrevantoTools "), run.output().constData());
    // Trimming removes the final line feed; otherwise the last element would be empty instead of
    // the error message.
    const QByteArrayList errorLines = run.output().trimmed().split('\n');
    QCOMPARE(QString::fromUtf8(errorLines.last()), errorLine);
    QVERIFY(!QFileInfo::exists(output));
  }

  void writesPlaceholdersIntoTheResourcesFolder_data() {
    QTest::addColumn<QStringList>("kindArguments");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QStringList>("expectedEntries");

    // Sorted the way entriesOf sorts. The rows that use this list convert only the unet and the
    // text encoder, hence two compiled models. The merges and vocab files are expected in the rows
    // that convert a text encoder and are absent from the ControlNet and T2I-Adapter rows.
    const QStringList modelFiles{"PLACEHOLDER.txt", "TextEncoder.mlmodelc", "Unet.mlmodelc",
                                 "arguments.json",  "merges.txt",           "vocab.json"};
    const QStringList modules{"--convert-unet", "--convert-text-encoder"};
    // The slash becomes an underscore, so "owner/model" gives one folder, "owner_model", and not a
    // folder inside another.
    QTest::newRow("hub identifier")
        << QStringList{"--model-version", "owner/model", "--resources-dir-name", "owner/model"} +
               modules
        << "owner_model" << modelFiles;
    QTest::newRow("every slash replaced")
        << QStringList{"--model-version", "a/b/c", "--resources-dir-name", "a/b/c"} + modules
        << "a_b_c" << modelFiles;
    QTest::newRow("diffusers folder")
        << QStringList{"--model-location", "/m/my-model",     "--resources-dir-name",
                       "my-model",         "--model-version", "my-model"} +
               modules
        << "my-model" << modelFiles;
    // Only the last suffix was removed from the file name, so the folder name still holds a dot.
    // The tool has to keep "sd-base.full" whole.
    QTest::newRow("checkpoint stem") << QStringList{"--model-checkpoint-location",
                                                    "/m/sd-base.full.ckpt",
                                                    "--resources-dir-name",
                                                    "sd-base.full",
                                                    "--model-version",
                                                    "sd-base.full"} +
                                            modules
                                     << "sd-base.full" << modelFiles;
    // With --chunk-unet two chunk folders take the place of Unet.mlmodelc. --loras-to-merge is
    // followed by two values, so the tool must go on reading them until the next option.
    QTest::newRow("every model flag")
        << QStringList{"--model-version",
                       "owner/model",
                       "--resources-dir-name",
                       "owner/model",
                       "--attention-implementation",
                       "ORIGINAL",
                       "--embeddings-location",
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
        << "owner_model"
        << QStringList{"PLACEHOLDER.txt",     "SafetyChecker.mlmodelc", "TextEncoder.mlmodelc",
                       "UnetChunk1.mlmodelc", "UnetChunk2.mlmodelc",    "VAEDecoder.mlmodelc",
                       "VAEEncoder.mlmodelc", "arguments.json",         "merges.txt",
                       "vocab.json"};
    QTest::newRow("ControlNet checkpoint")
        << QStringList{"--controlnet-checkpoint-location",
                       "/c/canny.safetensors",
                       "--resources-dir-name",
                       "canny",
                       "--controlnet-version",
                       "canny",
                       "--multisize",
                       "--quantize-nbits",
                       "6"}
        << "canny" << QStringList{"ControlNet.mlmodelc", "PLACEHOLDER.txt", "arguments.json"};
    QTest::newRow("T2I-Adapter") << QStringList{"--t2i-adapter-version", "org/sketch",
                                                "--resources-dir-name", "org/sketch"}
                                 << "org_sketch"
                                 << QStringList{"PLACEHOLDER.txt", "T2IAdapter.mlmodelc",
                                                "arguments.json"};
  }

  // Compares complete listings, so a surplus file fails the test just as a missing one does. The
  // output path lies two levels below the temporary folder and neither level exists yet, so the
  // tool has to create both.
  void writesPlaceholdersIntoTheResourcesFolder() {
    QFETCH(QStringList, kindArguments);
    QFETCH(QString, folderName);
    QFETCH(QStringList, expectedEntries);
    QTemporaryDir temporary;
    const QString output = temporary.filePath("missing/Out"); // created by the tool

    const ToolRun run = runTool("BrevantoTools", commonArguments(output) + kindArguments);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines().last(), QByteArray("INFO:__main__:MLPackages removed"));
    // The intermediate packages are gone; nothing else is left beside the resources.
    QCOMPARE(entriesOf(output), QStringList{folderName});
    QCOMPARE(entriesOf(output + "/" + folderName), expectedEntries);
    QFile placeholder(output + "/" + folderName + "/PLACEHOLDER.txt");
    QVERIFY(placeholder.open(QIODevice::ReadOnly));
    QVERIFY(placeholder.readAll().contains("not Core ML models"));
  }

  void reportsStepsInOrder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("markers");

    QTest::newRow("default model")
        << defaultModelArguments("OUT")
        << QStringList{"Converting vae_encoder", "Converting vae_decoder",
                       "Converting unet",        "Converting text_encoder",
                       "Quantizing weights",     "Bundling resources for Brevanto",
                       "MLPackages removed"};
    // The options are given in a different order from the expected steps: the safety checker comes
    // first on the command line but last among the conversions. The order is therefore the tool's
    // own. Without --quantize-nbits no quantizing step is expected.
    QTest::newRow("embeddings and safety checker")
        << commonArguments("OUT") +
               QStringList{"--model-version",          "m",
                           "--embeddings-location",    "/e",
                           "--convert-safety-checker", "--convert-text-encoder",
                           "--convert-vae-decoder"}
        << QStringList{"Loading embeddings",
                       "Converting vae_decoder",
                       "Converting text_encoder",
                       "Converting safety_checker",
                       "Bundling resources for Brevanto",
                       "MLPackages removed"};
    QTest::newRow("ControlNet quantized")
        << commonArguments("OUT") +
               QStringList{"--controlnet-version", "c/n", "--quantize-nbits", "6"}
        << QStringList{"Converting controlnet", "Quantizing weights",
                       "Bundling resources for Brevanto", "MLPackages removed"};
    QTest::newRow("T2I-Adapter") << commonArguments("OUT") +
                                        QStringList{"--t2i-adapter-version", "t/a"}
                                 << QStringList{"Converting t2i_adapter",
                                                "Bundling resources for Brevanto",
                                                "MLPackages removed"};
  }

  void reportsStepsInOrder() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, markers);
    QTemporaryDir temporary;
    // The rows are built before this folder exists, so they carry the word OUT in its place. It
    // must be a whole element of the list, since replace() needs a valid index.
    arguments.replace(arguments.indexOf("OUT"), temporary.path());

    const ToolRun run = runTool("BrevantoTools", arguments);

    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output().startsWith("WARNING:__main__:This is a stand-in converter"));
    QVERIFY(run.lines().first().contains("placeholder files, not Core ML models"));
    QCOMPARE(stepMarkers(run), markers);
    QCOMPARE(run.lines().last(), QByteArray("INFO:__main__:MLPackages removed"));
  }

  // Records in logging's default format and tqdm bars, all on standard error.
  void writesRecordsAndBarsLikeTheRealTool() {
    QTemporaryDir temporary;
    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardOutput.isEmpty(), run.standardOutput.constData());

    // A record is a level, a logger name that may contain dots, and a message that is not empty,
    // separated by colons.
    static const QRegularExpression record(QStringLiteral("^(INFO|WARNING|ERROR):[\\w.]+:.+$"));
    static const QRegularExpression progressShape(QStringLiteral(": *?(\\d+)%.*\\|(.*)"));
    QSet<QString> progressLabels;
    int completedBars = 0;
    for (const QByteArray &line : run.lines()) {
      // A bar begins with a carriage return before each redraw, so splitting "\rA: 0%|\rA: 100%|"
      // gives an empty first element and then two redraws. A line whose first element is not empty
      // has to be a record.
      const QByteArrayList redraws = line.split('\r');
      QVERIFY2(redraws.first().isEmpty() || record.match(QString::fromUtf8(line)).hasMatch(),
               line.constData());
      for (const QByteArray &redraw : redraws.mid(1)) {
        const QString text = QString::fromUtf8(redraw).trimmed();
        QVERIFY2(progressShape.match(text).hasMatch(), qPrintable(text));
        // Takes the text before the first colon, which is the bar's label without its changing
        // percentage.
        progressLabels << text.section(QLatin1Char(':'), 0, 0);
      }
      // Adds one for a line whose last redraw reached 100 percent. Earlier redraws do not count,
      // so a bar adds at most one however often it is drawn.
      completedBars += redraws.size() > 1 && redraws.last().contains("100%|");
    }
    QVERIFY(progressLabels.contains("Running MIL default pipeline"));
    QVERIFY(progressLabels.contains("Running compression pass quantize_weights"));
    QVERIFY(progressLabels.contains("Converting PyTorch Frontend ==> MIL Ops"));
    // defaultModelArguments converts four modules, so 16 bars come from them and 2 from
    // compression, 18 in all.
    QCOMPARE(completedBars, 4 * 4 + 2); // four bars per module, one per compression
    QVERIFY(run.output().contains("\nWARNING:coremltools:"));
  }

  // The knobs that show a reader both extremes change how the bytes are
  // written, never which bytes.
  void writesTheSameBytesInOneWriteOrInPieces() {
    // The three runs share one folder and one argument list, so a path that appears in the output
    // is the same in each and the bytes can be compared directly.
    QTemporaryDir temporary;
    const QStringList arguments = defaultModelArguments(temporary.path());
    const ToolRun plain = runTool("BrevantoTools", arguments, {"BREVANTO_STANDIN_FLOOD=30"});
    const ToolRun oneWrite = runTool("BrevantoTools", arguments,
                                     {"BREVANTO_STANDIN_FLOOD=30", "BREVANTO_STANDIN_ONE_WRITE=1"});
    const ToolRun pieces =
        runTool("BrevantoTools", arguments,
                {"BREVANTO_STANDIN_FLOOD=30", "BREVANTO_STANDIN_SPLIT_WRITES=7"});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.output().size() < 4096); // small enough for the pipe to take in one write
    QCOMPARE(oneWrite.output(), plain.output());
    // One read is expected because the whole output is a single small write. For the run in pieces
    // only the bytes are compared, since several small writes may arrive in one read and the
    // number of chunks is not fixed.
    QCOMPARE(oneWrite.chunks.size(), 1);
    QCOMPARE(pieces.output(), plain.output());
  }

  void failsAtTheRequestedStep_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QString>("lastMarker");
    QTest::addColumn<QString>("missingMarker");

    // The missing marker is the step that directly follows the failing one in a default run, so
    // its absence shows that work stopped there and not later.
    QTest::newRow("unet") << "unet"
                          << "Converting unet"
                          << "Converting text_encoder";
    QTest::newRow("quantization") << "quantization"
                                  << "Quantizing weights"
                                  << "Bundling resources for Brevanto";
  }

  void failsAtTheRequestedStep() {
    QFETCH(QString, failAt);
    QFETCH(QString, lastMarker);
    QFETCH(QString, missingMarker);
    QTemporaryDir temporary;

    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()),
                                {"BREVANTO_STANDIN_FAIL_AT=" + failAt});

    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    const QStringList markers = stepMarkers(run);
    // The failing step is still announced, so its marker is the last one written before the error.
    QCOMPARE(markers.last(), lastMarker);
    QVERIFY(!markers.contains(missingMarker));
    QVERIFY(!markers.contains("MLPackages removed"));
    const QByteArrayList lines = run.lines();
    QVERIFY(lines.contains("Traceback (most recent call last):"));
    // Only the exception type at the start of the line is fixed; the message after it may change
    // without breaking the test.
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QByteArray &line) { return line.startsWith("RuntimeError: "); }));
    QVERIFY2(lines.last().startsWith("ERROR:__main__:"), lines.last().constData());
    // The resources folder appears under this name in a successful run. A failure before bundling
    // must not leave one that could be taken for a result.
    QVERIFY(!QFileInfo::exists(temporary.filePath("owner_model")));
  }

  // Feeds the tool chunks that are awkward for a reader and expects the same bytes back, with no
  // read ending inside a chunk.
  void replaysChunksVerbatim() {
    // Five bytes, the last two forming one accented letter. left(4) therefore ends after the first
    // half of that letter and mid(4) starts with the second.
    const QByteArray accented = QByteArray("caf\xc3\xa9");
    // The chunk beginning with "12" and a line feed looks like a size header, so it survives only
    // if the tool counts bytes and does not search for headers. Its length, 25, is given
    // explicitly because the constructor would otherwise stop at the zero byte inside.
    const QList<QByteArray> chunks{
        "\rRunning MIL default pipeline:  42%|\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"
        "\xe2\x96\x8f     | 33/79 [00:01<00:02, 30.1 passes/s]",
        "INFO:__main__:" + accented.left(4), // a character split across two writes
        accented.mid(4) + "\n",
        "", // nothing to write
        QByteArray("\xff\xfe not UTF-8\n"),
        QByteArray("12\nlooks like\0 a header\r\n", 25),
        "INFO:__main__:MLPackages removed\n"};
    QTemporaryDir temporary;
    QFile file(temporary.filePath("chunks.replay"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(replayFile(chunks));
    file.close();

    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()),
                                {"BREVANTO_STANDIN_REPLAY=" + file.fileName()});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output(), chunks.join());
    // A loaded machine may merge writes into one read, but a chunk written in one
    // piece is never split: every read ends where a chunk ends.
    QSet<qsizetype> chunkEnds;
    qsizetype end = 0;
    for (const QByteArray &chunk : chunks) {
      // Collects the running total after each chunk: sizes 5 and 3 would give 5 and 8. A single
      // read of 8 bytes then passes, while one that stops at 4 fails. The empty chunk repeats a
      // total, which the set absorbs.
      chunkEnds.insert(end += chunk.size());
    }
    qsizetype readEnd = 0;
    for (const QByteArray &read : run.chunks) {
      QVERIFY2(chunkEnds.contains(readEnd += read.size()), read.constData());
    }
  }

  void refusesAMalformedReplayFile_data() {
    QTest::addColumn<QByteArray>("content");
    // In turn: three bytes announced but two present, a size that does not start with a digit, and
    // a line feed after the last chunk where another size or the end is expected. The last row is
    // why replayFile puts no separator after a chunk.
    QTest::newRow("chunk shorter than announced") << QByteArray("3\nab");
    QTest::newRow("length not decimal") << QByteArray("x3\nabc");
    QTest::newRow("bytes after the last chunk") << QByteArray("3\nabc\n");
  }

  void refusesAMalformedReplayFile() {
    QFETCH(QByteArray, content);
    QTemporaryDir temporary;
    QFile file(temporary.filePath("bad.replay"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()),
                                {"BREVANTO_STANDIN_REPLAY=" + file.fileName()});

    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.output().startsWith("12")); // nothing half-replayed
    QVERIFY(run.output().contains("bad.replay"));
  }

  void floodsTheRequestedNumberOfLines() {
    QTemporaryDir temporary;
    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()),
                                {"BREVANTO_STANDIN_FLOOD=2000"});

    QCOMPARE(run.exitCode, 0);
    int entries = 0;
    for (const QByteArray &line : run.lines()) {
      // Each redraw of a bar counts as an entry, as does each ordinary line: "\rA\rB" counts as
      // two and a record as one. The requested number covers both kinds together, step
      // announcements included.
      entries += line.startsWith('\r') ? line.count('\r') : 1;
    }
    QCOMPARE(entries, 2000);
    // The extra parentheses keep the preprocessor from treating the commas in the braces as
    // separators between macro arguments.
    QCOMPARE(stepMarkers(run),
             (QStringList{"Converting vae_encoder", "Converting vae_decoder", "Converting unet",
                          "Converting text_encoder", "Quantizing weights",
                          "Bundling resources for Brevanto", "MLPackages removed"}));
    QVERIFY(run.output().endsWith("INFO:__main__:Bundling resources for Brevanto\n"
                                  "INFO:__main__:MLPackages removed\n"));
  }

  void endsWithoutMarkersOnRequest() {
    QTemporaryDir temporary;
    const ToolRun run = runTool("BrevantoTools", defaultModelArguments(temporary.path()),
                                {"BREVANTO_STANDIN_NO_END_MARKER=1"});

    // The run still counts as successful although its closing steps are not announced, so a reader
    // cannot rely on those lines appearing whenever the exit code is 0.
    QCOMPARE(run.exitCode, 0);
    const QStringList markers = stepMarkers(run);
    QCOMPARE(markers.last(), QString("Quantizing weights"));
    QVERIFY(!markers.contains("Bundling resources for Brevanto"));
    QVERIFY(!markers.contains("MLPackages removed"));
  }

  // Uses QProcess directly, since runTool returns only after the tool has ended and does not
  // report its process id.
  void writesALongLineAndItsPid() {
    QTemporaryDir temporary;
    const QString pidFile = temporary.filePath("tool.pid");
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(
        {"BREVANTO_STANDIN_LONG_LINE=70000", "BREVANTO_STANDIN_PID_FILE=" + pidFile}));
    process.start(bundled("BrevantoTools"), defaultModelArguments(temporary.path()));
    QVERIFY(process.waitForStarted());
    // Must be read while the tool is running, because QProcess reports 0 once the process has
    // ended.
    const qint64 processId = process.processId();
    QVERIFY(process.waitForFinished(60000));

    QCOMPARE(process.exitCode(), 0);
    const QByteArrayList lines = process.readAllStandardError().split('\n');
    QVERIFY(lines.first().startsWith("WARNING:__main__:"));
    // The long line directly follows the opening warning. Its length is counted without the line
    // feed, which the split has removed.
    QCOMPARE(lines.at(1).size(), 70000);
    QVERIFY(!lines.at(1).contains('\r'));
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    // Equality shows that the tool wrote the id of the very process started here, not that of a
    // child.
    QCOMPARE(pid.readAll().trimmed().toLongLong(), processId);
  }

  void answersTerminationUnlessToldToIgnoreIt_data() {
    QTest::addColumn<bool>("ignore");
    QTest::newRow("default") << false;
    QTest::newRow("ignored") << true;
  }

  void answersTerminationUnlessToldToIgnoreIt() {
    QFETCH(bool, ignore);
    QTemporaryDir temporary;
    QProcess process;
    // The delay replaces the default of 0 from toolEnvironment and slows the tool down, so that it
    // is still at work when the signal arrives.
    process.setProcessEnvironment(toolEnvironment(
        {"BREVANTO_STANDIN_DELAY=0.05",
         ignore ? "BREVANTO_STANDIN_IGNORE_SIGTERM=1" : "BREVANTO_STANDIN_IGNORE_SIGTERM=0"}));
    process.start(bundled("BrevantoTools"), defaultModelArguments(temporary.path()));
    // The first record comes after the knobs are in force.
    process.setReadChannel(QProcess::StandardError);
    // This waits on the current read channel. Without the switch to standard error it would watch
    // standard output, where the converter writes nothing.
    QVERIFY(process.waitForReadyRead(10000));

    process.terminate();
    // The two cases wait differently. A tool that ignores the signal must still be running after a
    // full second, so this case always costs that second. Otherwise ten seconds is only an upper
    // limit, and the wait returns as soon as the tool ends.
    const bool ended = process.waitForFinished(ignore ? 1000 : 10000);
    if (ignore) {
      QVERIFY(!ended);
      // The tool has just shown that it ignores the polite request, so it is ended by force and
      // waited for before the QProcess goes out of scope.
      process.kill();
      QVERIFY(process.waitForFinished(10000));
    } else {
      QVERIFY(ended);
      // QProcess reports CrashExit for a process ended by a signal, so the tool must die from it
      // and not catch it and exit by itself.
      QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }
  }

  void xcrunAnswersOnlyTheVersionQuery_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Only this exact pair of arguments succeeds; leaving out "version" already turns the call
    // into an error.
    QTest::newRow("version query") << QStringList{"coremlcompiler", "version"} << 0;
    QTest::newRow("compiler alone") << QStringList{"coremlcompiler"} << 1;
    QTest::newRow("another tool") << QStringList{"--find", "clang"} << 1;
    QTest::newRow("nothing") << QStringList{} << 1;
  }

  void xcrunAnswersOnlyTheVersionQuery() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    const ToolRun run = runTool("xcrun", arguments);

    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);
    // The two outcomes use different channels: the version goes to standard output, while an error
    // leaves that empty and goes to standard error.
    if (exitCode == 0) {
      static const QRegularExpression versionLine(QStringLiteral("^coremlcompiler-[0-9.]+ .*\n$"));
      QVERIFY2(versionLine.match(QString::fromUtf8(run.standardOutput)).hasMatch(),
               run.standardOutput.constData());
    } else {
      QVERIFY(run.standardOutput.isEmpty());
      QVERIFY(run.output().startsWith("xcrun: error: "));
    }
  }
};

// Creates a QCoreApplication only, so the tests need no display. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStandInTools)

#include "tst_StandInTools.moc"
