/*
 * Feeds converter output to a ConverterProcess by calling handleOutput() directly and checks what
 * comes of it: the current step, the current progress and the log lines. The rows of chunks()
 * carry the parsing rules, a list of chunks to a row; the other tests cover the moment and number
 * of change signals, the properties read by name and the step texts. The log is the process-wide
 * Logger::shared(), so it is cleared before every row, while each run is built anew and starts at
 * Step::initialize without progress.
 */
#include "LogLines.h"
#include "engine/ConverterCommand.h"
#include "engine/ExternalTools.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Step = ConverterProcess::Step;
using StepProgress = ConverterProcess::StepProgress;
using Progress = std::optional<StepProgress>;
// Lets the optional travel through a QTest column, which stores values by meta-type until QFETCH
// takes them out.
Q_DECLARE_METATYPE(Progress)

namespace {

// Sets a progress the later chunks of a row may keep, clear or replace.
const QString earlierBar = QStringLiteral("\rRunning MIL base: 10%|#| 1/10");
// The same bar as a log line: its kind, a colon, then the text without the leading carriage
// return.
const QString earlierBarLog = QStringLiteral("progress:Running MIL base: 10%|#| 1/10");
// The label ends before the colon, 10% becomes 0.10, and the rest starts after the second vertical
// bar, so it keeps its leading blank.
const Progress earlierProgress = StepProgress{"Running MIL base", " 1/10", 0.10f};

} // namespace

class TestConverterOutput : public QObject {
  Q_OBJECT

  QTemporaryDir m_bundle;

  // A run whose output is fed by hand; its converter is never launched.
  std::unique_ptr<ConverterProcess> makeRun() {
    // These choices give a run whose listed steps are initialize, convertAdapter and cleanUp.
    // Output is not held to that list: a marker of another step still becomes the current one.
    AdapterChoices choices;
    choices.outputLocation = QUrl::fromLocalFile(m_bundle.path());
    choices.huggingfaceIdentifier = QStringLiteral("t/a");
    return ConverterProcess::forAdapter(choices);
  }

private slots:
  void initTestCase() {
    QFile converter(m_bundle.filePath("BrevantoTools"));
    QVERIFY(converter.open(QIODevice::WriteOnly));
    converter.write("#!/bin/sh\nexit 0\n");
    converter.close();
    // Adds the owner's execute bit to the permissions the file already has. A failed check in
    // initTestCase() keeps the tests from running at all.
    QVERIFY(converter.setPermissions(converter.permissions() | QFile::ExeOwner));
    ExternalTools::setBundleDirectoryForTesting(m_bundle.path());
    Logger::shared().setEchoToStandardOutput(false);
  }

  // Qt Test calls this before each test function and before each data row. Without it the entries
  // of one row would show up in the expected log of the next.
  void init() { Logger::shared().clear(); }

  // Each chunk is one handleOutput() call, and the other columns are the state after the last one.
  // Progress() stands for no progress, and Step::initialize for a step that no chunk has changed.
  void chunks_data() {
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<Step>("expectedStep");
    QTest::addColumn<Progress>("expectedProgress");
    QTest::addColumn<QStringList>("expectedLog");

    // Progress chunks.
    QTest::newRow("MIL bar")
        << QStringList{"\rRunning MIL pass one: 42%|####  | 5/12 [00:01<00:02]"} << Step::initialize
        << Progress(StepProgress{"Running MIL pass one", " 5/12 [00:01<00:02]", 0.42f})
        << QStringList{"progress:Running MIL pass one: 42%|####  | 5/12 [00:01<00:02]"};
    // 150 / 100 gives 1.5, so readers of the percentage must cope with values above 1. The line
    // feed at the end reaches neither the count text nor the log.
    QTest::newRow("compression bar above 100% is not clamped")
        << QStringList{"\rRunning compression pass x: 150%|##| 3/2\n"} << Step::initialize
        << Progress(StepProgress{"Running compression pass x", " 3/2", 1.5f})
        << QStringList{"progress:Running compression pass x: 150%|##| 3/2"};
    // Two progress chunks in a row leave one log entry, the later. This label is not a tracked
    // one, so the 10% of the earlier bar is dropped as well.
    QTest::newRow("other label clears and replaces the bar in the log")
        << QStringList{earlierBar, "\rDownloading: 10%|#| 1/10"} << Step::initialize << Progress()
        << QStringList{"progress:Downloading: 10%|#| 1/10"};
    // Log and progress part here: the log shows the new text while the progress stays at the
    // earlier 10%.
    QTest::newRow("no percent sign keeps the progress")
        << QStringList{earlierBar, "\rRunning MIL pass: working|"} << Step::initialize
        << earlierProgress << QStringList{"progress:Running MIL pass: working|"};
    QTest::newRow("empty percentage keeps the progress")
        << QStringList{earlierBar, "\rRunning MIL pass: %|#| 1/2"} << Step::initialize
        << earlierProgress << QStringList{"progress:Running MIL pass: %|#| 1/2"};
    // The number is about 1e20 and an unsigned 64-bit integer ends near 1.8e19, so it cannot be
    // converted and counts as no percentage.
    QTest::newRow("percentage beyond 64 bits keeps the progress")
        << QStringList{earlierBar, "\rRunning MIL pass: 99999999999999999999%|#| 1/2"}
        << Step::initialize << earlierProgress
        << QStringList{"progress:Running MIL pass: 99999999999999999999%|#| 1/2"};
    // The chunk is matched as a whole, so 10% is taken and 20% is passed over, and the inner
    // carriage return stays in the log. ConverterOutputInterpreter does the reverse and takes the
    // newest redraw.
    QTest::newRow("several updates in one chunk: the first match counts, one log line")
        << QStringList{"\rRunning MIL a: 10%|#| 1/10\rRunning MIL a: 20%|##| 2/10"}
        << Step::initialize << Progress(StepProgress{"Running MIL a", " 1/10", 0.10f})
        << QStringList{"progress:Running MIL a: 10%|#| 1/10\rRunning MIL a: 20%|##| 2/10"};
    // The leading carriage return settles the kind of chunk before markers are looked for.
    QTest::newRow("a marker inside a progress chunk is not a step")
        << QStringList{"\rINFO:x:Converting unet"} << Step::initialize << Progress()
        << QStringList{"progress:INFO:x:Converting unet"};

    // A carriage return followed by a line feed starts an ordinary chunk.
    QTest::newRow("CR LF bar is ordinary")
        << QStringList{earlierBar, "\r\nRunning MIL pass: 50%|#| 1/2"} << Step::initialize
        << Progress() << QStringList{earlierBarLog, "plain:Running MIL pass: 50%|#| 1/2"};

    // Step markers.
    const QList<std::pair<QString, Step>> markers{
        {"INFO:__main__:Converting vae_encoder", Step::convertVaeEncoder},
        {"INFO:__main__:Converting vae_decoder", Step::convertVaeDecoder},
        {"INFO:__main__:Converting unet", Step::convertUnet},
        {"INFO:__main__:Converting text_encoder", Step::convertTextEncoder},
        {"INFO:__main__:Converting safety_checker", Step::convertSafetyChecker},
        {"INFO:__main__:Converting controlnet", Step::convertControlNet},
        {"INFO:__main__:Loading embeddings from /e", Step::loadEmbeddings},
        {"INFO:__main__:Quantizing weights to 6 bits", Step::compressOutput},
        {"INFO:__main__:Bundling resources for Brevanto", Step::cleanUp},
        {"INFO:__main__:MLPackages removed", Step::done},
    };
    // The expected text is what follows the last colon, which works because no marker has a colon
    // in its message: "INFO:__main__:Converting unet" gives "Converting unet". The bar sent first
    // shows that a marker also clears the progress.
    for (const auto &[marker, step] : markers) {
      QTest::addRow("marker %s", qPrintable(marker))
          << QStringList{earlierBar, marker} << step << Progress()
          << QStringList{earlierBarLog, "info:" + marker.mid(marker.lastIndexOf(':') + 1)};
    }
    QTest::newRow("surrounding white space is trimmed before matching")
        << QStringList{"  INFO:x:Bundling resources for Brevanto \n"} << Step::cleanUp << Progress()
        << QStringList{"info:Bundling resources for Brevanto"};

    // Near misses: they clear the progress but leave the step.
    QTest::newRow("module name must end the line")
        << QStringList{earlierBar, "INFO:x:Converting unet now"} << Step::initialize << Progress()
        << QStringList{earlierBarLog, "info:Converting unet now"};
    QTest::newRow("module names are exact")
        << QStringList{"INFO:x:Converting Unet"} << Step::initialize << Progress()
        << QStringList{"info:Converting Unet"};
    // "Loading embeddings" alone would be a step. "Converting" with a name that is not known ends
    // the search first, so the step stays.
    QTest::newRow("unknown module stops the search")
        << QStringList{earlierBar, "INFO:x:Loading embeddings, Converting decoder_head"}
        << Step::initialize << Progress()
        << QStringList{earlierBarLog, "info:Loading embeddings, Converting decoder_head"};
    QTest::newRow("final marker followed by a full stop")
        << QStringList{"INFO:x:MLPackages removed."} << Step::initialize << Progress()
        << QStringList{"info:MLPackages removed."};
    QTest::newRow("markers need an INFO record")
        << QStringList{"WARNING:x:Converting unet"} << Step::initialize << Progress()
        << QStringList{"warning:Converting unet"};
    // The marker has to be on the same line as its INFO tag, and the carriage return puts
    // "Quantizing weights" on a line without one. The log still gets a single entry.
    QTest::newRow("a lone carriage return ends a line")
        << QStringList{"INFO:x:start\rQuantizing weights"} << Step::initialize << Progress()
        << QStringList{"info:start\rQuantizing weights"};
    QTest::newRow("plain text clears the progress")
        << QStringList{earlierBar, "Traceback (most recent call last):"} << Step::initialize
        << Progress() << QStringList{earlierBarLog, "plain:Traceback (most recent call last):"};

    // Multi-line chunks are one unit and one log entry.
    QTest::newRow("end-anchored markers only on the last line")
        << QStringList{"INFO:x:Converting unet\nWARNING:y:slow"} << Step::initialize << Progress()
        << QStringList{"info:Converting unet\nWARNING:y:slow"};
    // End-anchored means the end of the chunk, so unet on the first line is passed over. The INFO
    // prefix is stripped from both lines, unlike the WARNING prefix in the row above.
    QTest::newRow("last line decides among end-anchored markers")
        << QStringList{"INFO:x:Converting unet\nINFO:x:Converting text_encoder"}
        << Step::convertTextEncoder << Progress()
        << QStringList{"info:Converting unet\nConverting text_encoder"};
    QTest::newRow("unanchored marker on any line")
        << QStringList{"INFO:x:Loading embeddings\nsomething else"} << Step::loadEmbeddings
        << Progress() << QStringList{"info:Loading embeddings\nsomething else"};

    // The tool's argument errors go to standard output only.
    QTest::newRow("usage and error lines are not logged")
        << QStringList{earlierBar,
                       "usage: BrevantoTools [-h] -o O\nBrevantoTools: error: unrecognized "
                       "arguments: --bogus"}
        << Step::initialize << earlierProgress << QStringList{earlierBarLog};
    // Such a line is skipped before the step, progress and log rules, which is why the earlier bar
    // survives it.
    QTest::newRow("unrecognized arguments line alone")
        << QStringList{earlierBar, "BrevantoTools: error: unrecognized arguments: --x"}
        << Step::initialize << earlierProgress << QStringList{earlierBarLog};
    // An argument error of another kind is treated as plain text: it is logged and clears the
    // progress.
    QTest::newRow("other parser errors are logged")
        << QStringList{earlierBar, "BrevantoTools: error: argument --compute-unit: invalid"}
        << Step::initialize << Progress()
        << QStringList{earlierBarLog,
                       "plain:BrevantoTools: error: argument --compute-unit: invalid"};

    // The step follows the newest marker, with no check that it comes later in the run than the
    // current one.
    QTest::newRow("a late marker moves the step back")
        << QStringList{"INFO:x:MLPackages removed", "INFO:x:Converting unet"} << Step::convertUnet
        << Progress() << QStringList{"info:MLPackages removed", "info:Converting unet"};
  }
  void chunks() {
    QFETCH(QStringList, chunks);
    QFETCH(Step, expectedStep);
    QFETCH(Progress, expectedProgress);
    QFETCH(QStringList, expectedLog);

    const auto run = makeRun();
    for (const QString &chunk : chunks) {
      run->handleOutput(chunk);
    }
    QCOMPARE(run->currentStep(), expectedStep);
    // Must come before the field checks: a failed QCOMPARE leaves the function, so the optional is
    // not read when it is empty.
    QCOMPARE(run->currentProgress().has_value(), expectedProgress.has_value());
    if (expectedProgress) {
      QCOMPARE(run->currentProgress()->step, expectedProgress->step);
      QCOMPARE(run->currentProgress()->etaString, expectedProgress->etaString);
      QCOMPARE(run->currentProgress()->percentage, expectedProgress->percentage);
    }
    QCOMPARE(logLines(), expectedLog);
  }

  // The slots run inside the signal, so the number of log pieces they store is the number at that
  // moment. The first bar is announced at 0 pieces; the marker then clears the progress and sets
  // the step at 1 piece, the bar, before its own line makes it 2. A count left at -1 means the
  // signal never came.
  void changesAreAnnouncedBeforeTheLogLine() {
    const auto run = makeRun();
    qsizetype piecesAtStepChange = -1;
    qsizetype piecesAtProgressChange = -1;
    connect(run.get(), &ConverterProcess::currentStepChanged, this,
            [&] { piecesAtStepChange = Logger::shared().content().size(); });
    connect(run.get(), &ConverterProcess::currentProgressChanged, this,
            [&] { piecesAtProgressChange = Logger::shared().content().size(); });

    run->handleOutput(earlierBar);
    QCOMPARE(piecesAtProgressChange, 0);
    run->handleOutput(QStringLiteral("INFO:x:Converting unet"));
    QCOMPARE(piecesAtStepChange, 1);
    QCOMPARE(piecesAtProgressChange, 1);
    QCOMPARE(Logger::shared().content().size(), 2);
  }

  // The second marker repeats the step, and "plain" clears a progress that is already empty, so
  // one step signal and no progress signal remain.
  void unchangedValuesAreNotAnnounced() {
    const auto run = makeRun();
    QSignalSpy stepChanges(run.get(), &ConverterProcess::currentStepChanged);
    QSignalSpy progressChanges(run.get(), &ConverterProcess::currentProgressChanged);
    run->handleOutput(QStringLiteral("INFO:x:Converting unet"));
    run->handleOutput(QStringLiteral("INFO:x:Converting unet"));
    run->handleOutput(QStringLiteral("plain"));
    QCOMPARE(stepChanges.size(), 1);
    QCOMPARE(progressChanges.size(), 0);
  }

  void propertiesForViews() {
    const auto run = makeRun();
    QCOMPARE(run->property("steps").value<QList<int>>(),
             (QList<int>{int(Step::initialize), int(Step::convertAdapter), int(Step::cleanUp)}));
    // A misspelt property name would also read as false here; the check for true further down
    // rules that out.
    QCOMPARE(run->property("hasProgress").toBool(), false);
    QCOMPARE(run->property("progressText").toString(), QString());
    run->handleOutput(QStringLiteral("\rRunning MIL pass one: 42%|####  | 5/12 [00:01<00:02]"));
    QCOMPARE(run->property("hasProgress").toBool(), true);
    // 0.42f widened to double is about 0.41999999, too far from the literal 0.42 even for the
    // tolerance of QCOMPARE.
    QCOMPARE(run->property("progressPercentage").toDouble(), double(0.42f));
    // The text is the label, a full stop and the count text, whose own leading blank separates
    // them.
    QCOMPARE(run->property("progressText").toString(),
             QStringLiteral("Running MIL pass one. 5/12 [00:01<00:02]"));
    run->handleOutput(QStringLiteral("INFO:x:Converting controlnet"));
    QCOMPARE(run->property("currentStep").toInt(), int(Step::convertControlNet));
  }

  void stepTexts() {
    QCOMPARE(ConverterProcess::stepDescription(int(Step::convertVaeEncoder)),
             QStringLiteral("Convert Encoder"));
    QCOMPARE(ConverterProcess::stepDescription(int(Step::convertAdapter)),
             QStringLiteral("Convert T2IAdapter"));
    QCOMPARE(ConverterProcess::stepDescription(int(Step::done)), QStringLiteral("Done"));
    QCOMPARE(ConverterProcess::stepFromValue(11), Step::done);
    // 11 is the highest value with a step. Outside the range there is no step, and
    // stepDescription() gives an empty text.
    QCOMPARE(ConverterProcess::stepFromValue(12), std::nullopt);
    QCOMPARE(ConverterProcess::stepFromValue(-1), std::nullopt);
    QCOMPARE(ConverterProcess::stepDescription(12), QString());
  }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestConverterOutput)
#include "tst_ConverterOutput.moc"
