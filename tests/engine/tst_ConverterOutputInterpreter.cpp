/*
 * Checks how ConverterOutputInterpreter turns the converter's byte output into steps, progress,
 * log lines, diagnostics, a last error and printed records. Most tests pass a list of reads to
 * interpret() and compare the Outcome, often again with the same bytes cut elsewhere, since the
 * result must not depend on where a read ends. The tests of held bars, held text and over-long
 * lines drive an interpreter directly, with a Logger of their own, because they look at the state
 * between two feeds.
 */
#include "InterpretedOutput.h"
#include "LogLines.h"
#include "engine/ConverterOutputInterpreter.h"
#include "engine/Utf8StreamDecoder.h"

#include <QTest>

using Step = Converter::Step;

namespace {

// A failed QCOMPARE returns from this helper and not from the test that called it. A caller that
// must stop at the first difference has to ask QTest::currentTestFailed().
void compareOutcomes(const Outcome &actual, const Outcome &expected) {
  QCOMPARE(actual.steps, expected.steps);
  QCOMPARE(actual.progress, expected.progress);
  QCOMPARE(actual.log, expected.log);
  QCOMPARE(actual.diagnostics, expected.diagnostics);
  QCOMPARE(actual.lastError, expected.lastError);
  QCOMPARE(actual.records, expected.records);
}

// Draws a bar in tqdm's layout: carriage return, label, percentage padded to three places, ten
// cells, count and timing. Divisions round down, so 40 of 79 gives 50% and 5 filled cells. The
// total must not be 0. Without `last` the bar stays open, as tqdm leaves it between redraws.
QByteArray bar(const QByteArray &label, int done, int total, bool last = false) {
  const int percent = done * 100 / total;
  const int filled = done * 10 / total;
  QByteArray drawn;
  for (int cell = 0; cell < 10; ++cell) {
    // A filled cell takes three bytes, so short reads end inside a character.
    drawn += cell < filled ? "\xe2\x96\x88" : " "; // U+2588, three bytes
  }
  return "\r" + label + ": " + QByteArray::number(percent).rightJustified(3, ' ') + "%|" + drawn +
         "| " + QByteArray::number(done) + "/" + QByteArray::number(total) +
         " [00:01<00:02, 30.1 passes/s]" + (last ? "\n" : "");
}

// A whole model conversion, one entry per write of the tool: records, bar
// redraws (tqdm ends a finished bar with a separate line feed), a record with
// a malformed byte, a record ended by "\r\n", and both end markers.
QList<QByteArray> modelRunWrites() {
  QList<QByteArray> writes{
      "WARNING:__main__:This is a stand-in converter: it writes placeholder files\n",
      "INFO:__main__:Initializing pipeline stabilityai/sd: with 3 modules\n",
  };
  for (const QByteArray module : {"vae_decoder", "unet", "text_encoder"}) {
    writes << "INFO:__main__:Converting " + module + "\n";
    // The stride is 79 / 3 = 26, which draws 0, 26, 52 and 78. The loop never reaches 79, so the
    // finished bar is written separately below.
    for (int done = 0; done <= 79; done += 79 / 3) {
      writes << bar("Running MIL default pipeline", done, 79);
    }
    // The bar and the line feed that ends it are two writes, so the end of the record comes in a
    // later read than its text.
    writes << bar("Running MIL default pipeline", 79, 79) << "\n";
    writes << "WARNING:coremltools:Output of the traced graph is a tuple: flattened\n";
  }
  writes << "INFO:__main__:Quantizing weights\n";
  // 0xff cannot occur in UTF-8, so it has to come out as U+FFFD without harming the text around
  // it.
  writes << "WARNING:__main__:odd byte \xff in a record\n";
  // Draws 0, 4 and 8 of 8. The last is the finished bar, and the line feed that follows the loop
  // ends it.
  for (int done = 0; done <= 8; done += 4) {
    writes << bar("Running compression pass quantize_weights", done, 8);
  }
  writes << "\n"
         << "INFO:__main__:Bundling resources for Brevanto\n"
         << "INFO:__main__:Resources written to /out/caf\xc3\xa9 models\r\n"
         << "INFO:__main__:MLPackages removed\n";
  return writes;
}

QByteArray joined(const QList<QByteArray> &writes) {
  QByteArray all;
  for (const QByteArray &write : writes) {
    all += write;
  }
  return all;
}

// Reads of at most `size` bytes.
QList<QByteArray> cutEvery(const QByteArray &bytes, qsizetype size) {
  // The cuts ignore characters and line ends, and the last read may be shorter. The size must be
  // above 0, or the loop would not advance.
  QList<QByteArray> reads;
  for (qsizetype start = 0; start < bytes.size(); start += size) {
    reads << bytes.mid(start, size);
  }
  return reads;
}

// Ends with a line feed, so this bar is a finished record before the row's own output begins. A
// bar that follows directly still replaces it in the log.
const QByteArray earlierBar = "\rRunning MIL base: 10%|#| 1/10\n";
const QString earlierBarLog = QStringLiteral("progress:Running MIL base: 10%|#| 1/10");
// The form in which a progress is compared: label, count text with its leading blank, and
// fraction, separated by vertical bars.
const QString earlierProgress = QStringLiteral("Running MIL base| 1/10|0.1");

} // namespace

// Where a test builds its own interpreter, the Logger is local and silent and the callback ignores
// its text, so nothing carries over from one test to the next.
class TestConverterOutputInterpreter : public QObject {
  Q_OBJECT

private slots:
  // The rules applied to single records.
  void records_data() {
    // The step and progress columns list the changes in order, not the final state. "none" marks a
    // progress that was cleared, and an empty list means that nothing changed.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("MIL bar")
        << QByteArray("\rRunning MIL pass one: 42%|####  | 5/12 [00:01<00:02]") << QStringList{}
        << QStringList{"Running MIL pass one| 5/12 [00:01<00:02]|0.42"}
        << QStringList{"progress:Running MIL pass one: 42%|####  | 5/12 [00:01<00:02]"};
    QTest::newRow("compression bar above 100% is not clamped")
        << QByteArray("\rRunning compression pass x: 150%|##| 3/2\n") << QStringList{}
        << QStringList{"Running compression pass x| 3/2|1.5"}
        << QStringList{"progress:Running compression pass x: 150%|##| 3/2"};
    // The bar before has ended, yet the new one takes its place in the log. The progress shows
    // both changes: set to 10%, then cleared by a label that is not tracked.
    QTest::newRow("other label clears the progress and replaces the bar in the log")
        << earlierBar + "\rDownloading: 10%|#| 1/10" << QStringList{}
        << QStringList{earlierProgress, "none"} << QStringList{"progress:Downloading: 10%|#| 1/10"};
    QTest::newRow("no percent sign keeps the progress")
        << earlierBar + "\rRunning MIL pass: working|" << QStringList{}
        << QStringList{earlierProgress} << QStringList{"progress:Running MIL pass: working|"};
    // Neither redraw has a usable number: one has no digits, the other is beyond 64 bits. The
    // earlier progress stays, and the log keeps the newer of the two.
    QTest::newRow("empty percentage and one beyond 64 bits keep the progress")
        << earlierBar + "\rRunning MIL pass: %|#| 1/2\rRunning MIL pass: 99999999999999999999%|#|"
        << QStringList{} << QStringList{earlierProgress}
        << QStringList{"progress:Running MIL pass: 99999999999999999999%|#|"};
    // A redraw that a later one replaces sets the progress only if no later one
    // reads as progress.
    QTest::newRow("redraws replace one another")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10\rRunning MIL a: 20%|##| 2/10") << QStringList{}
        << QStringList{"Running MIL a| 2/10|0.2"}
        << QStringList{"progress:Running MIL a: 20%|##| 2/10"};
    // The two last redraws have no percentage, so the newest one that has, 20%, decides. The 10%
    // before it is never reported.
    QTest::newRow("a last redraw without a percentage leaves the newest one with it")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10\rRunning MIL a: 20%|##| 2/10\rRunning MIL a: "
                      "done|\rRunning MIL a: still done|\n")
        << QStringList{} << QStringList{"Running MIL a| 2/10|0.2"}
        << QStringList{"progress:Running MIL a: still done|"};
    // "z|" has no tracked label but no percentage either, so it does not clear anything, and the
    // 10% of the oldest redraw is what counts.
    QTest::newRow("the oldest redraw decides when none after it reads as progress")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10\rRunning MIL a: x|\rRunning MIL a: y|\rz|\n")
        << QStringList{} << QStringList{"Running MIL a| 1/10|0.1"} << QStringList{"progress:z|"};
    // The newest redraw says nothing, and the one before it calls for no progress, which hides the
    // 10% of the first. As there was no progress to begin with, no change is listed.
    QTest::newRow("a redraw of another label clears what the ones before set")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10\rDownloading: 10%|#| 1/10\rRunning MIL a: "
                      "x|\n")
        << QStringList{} << QStringList{} << QStringList{"progress:Running MIL a: x|"};
    // The pattern's "." stops at a rare line break, so such a redraw never reads
    // as progress, whichever read it came in.
    QTest::newRow("a line separator in a replaced redraw")
        << QByteArray("\rRunning MIL a: 10%\xE2\x80\xA8|#| 1/10\rRunning MIL a: x|\n")
        << QStringList{} << QStringList{} << QStringList{"progress:Running MIL a: x|"};
    // Both redraws have a tracked label and a number, but the break after the percent sign keeps
    // them from matching. The earlier progress stays, and the form feed reaches the log unchanged.
    QTest::newRow("a vertical tab and a form feed in the redraws that end")
        << earlierBar + "\rRunning MIL a: 20%\v|#| 2/10\rRunning MIL a: 30%\f|#| 3/10\n"
        << QStringList{} << QStringList{earlierProgress}
        << QStringList{"progress:Running MIL a: 30%\f|#| 3/10"};
    // Log and progress differ here: the empty redraw is the last state of the line and is logged
    // as such, while the progress keeps the 10% before it.
    QTest::newRow("an empty redraw leaves the one before it")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10\r\r\n") << QStringList{}
        << QStringList{"Running MIL a| 1/10|0.1"} << QStringList{"progress:"};
    QTest::newRow("a marker drawn as a bar is not a step")
        << QByteArray("\rINFO:x:Converting unet") << QStringList{} << QStringList{}
        << QStringList{"progress:INFO:x:Converting unet"};
    // The line is taken apart at the INFO tag. The bar sets the progress and gets its own log
    // entry without the blanks before the tag; then the record sets the step and clears the
    // progress.
    QTest::newRow("a record written while a bar is open is still a record")
        << QByteArray("\rRunning MIL a: 10%|#| 1/10 [00:01<00:02]  INFO:__main__:Converting unet\n")
        << QStringList{"Convert Unet"}
        << QStringList{"Running MIL a| 1/10 [00:01<00:02]|0.1", "none"}
        << QStringList{"progress:Running MIL a: 10%|#| 1/10 [00:01<00:02]", "info:Converting unet"};
    // The bar text has no carriage return in front of it, so it is a plain line and clears the
    // progress.
    QTest::newRow("CR LF ends a line like a line feed")
        << earlierBar + "Running MIL pass: 50%|#| 1/2\r\nINFO:x:Converting unet\r\n"
        << QStringList{"Convert Unet"} << QStringList{earlierProgress, "none"}
        << QStringList{earlierBarLog, "plain:Running MIL pass: 50%|#| 1/2", "info:Converting unet"};

    const QList<std::pair<QByteArray, QString>> markers{
        {"INFO:__main__:Converting vae_encoder", "Convert Encoder"},
        {"INFO:__main__:Converting vae_decoder", "Convert Decoder"},
        {"INFO:__main__:Converting unet", "Convert Unet"},
        {"INFO:__main__:Converting text_encoder", "Convert Text encoder"},
        {"INFO:__main__:Converting safety_checker", "Convert Safety checker"},
        {"INFO:__main__:Converting controlnet", "Convert ControlNet"},
        {"INFO:__main__:Loading embeddings from /e", "Load embeddings"},
        {"INFO:__main__:Quantizing weights to 6 bits", "Compress"},
        {"INFO:__main__:Bundling resources for Brevanto", "Clean up"},
        {"INFO:__main__:MLPackages removed", "Done"},
    };
    // The prefix "INFO:__main__:" is 14 bytes long, so mid(14) leaves the message as it is logged.
    // The bar in front makes each row show that its marker clears the progress too.
    for (const auto &[marker, step] : markers) {
      QTest::addRow("marker %s", marker.constData())
          << earlierBar + marker + "\n"
          << QStringList{step} << QStringList{earlierProgress, "none"}
          << QStringList{earlierBarLog, "info:" + QString::fromUtf8(marker.mid(14))};
    }
    QTest::newRow("surrounding white space is trimmed before matching")
        << QByteArray("  INFO:x:Bundling resources for Brevanto \n") << QStringList{"Clean up"}
        << QStringList{} << QStringList{"info:Bundling resources for Brevanto"};
    // The first INFO has no colon after it, so the search has to go on to the second. The line
    // does not begin with the tag and is logged as plain with its whole text, yet it still sets
    // the step.
    QTest::newRow("the marker's tag after other capital I's")
        << QByteArray("In INFO, II INFO:x:Converting unet\n") << QStringList{"Convert Unet"}
        << QStringList{} << QStringList{"plain:In INFO, II INFO:x:Converting unet"};
    // Five records follow the bar, but "none" is listed once: the first clears the progress and
    // the others find nothing left to clear.
    QTest::newRow("near misses clear the progress but keep the step")
        << earlierBar +
               "INFO:x:Converting unet now\nINFO:x:Converting Unet\nINFO:x:Loading embeddings, "
               "Converting decoder_head\nINFO:x:MLPackages removed.\nWARNING:x:Converting unet\n"
        << QStringList{} << QStringList{earlierProgress, "none"}
        << QStringList{earlierBarLog,
                       "info:Converting unet now",
                       "info:Converting Unet",
                       "info:Loading embeddings, Converting decoder_head",
                       "info:MLPackages removed.",
                       "warning:Converting unet"};
    QTest::newRow("plain text clears the progress")
        << earlierBar + "Traceback (most recent call last):\n"
        << QStringList{} << QStringList{earlierProgress, "none"}
        << QStringList{earlierBarLog, "plain:Traceback (most recent call last):"};
    // Both steps are listed, in the order of the output; the interpreter does not hold the run to
    // the order of its steps.
    QTest::newRow("a late marker moves the step back")
        << QByteArray("INFO:x:MLPackages removed\nINFO:x:Converting unet\n")
        << QStringList{"Done", "Convert Unet"} << QStringList{}
        << QStringList{"info:MLPackages removed", "info:Converting unet"};
    QTest::newRow("a line without its line feed is interpreted when the output ends")
        << QByteArray("Continue? [y/n] ") << QStringList{} << QStringList{}
        << QStringList{"plain:Continue? [y/n]"};
    // An empty record clears the progress like other text but adds no log entry.
    QTest::newRow("a line feed alone is an empty record")
        << earlierBar + "\n"
        << QStringList{} << QStringList{earlierProgress, "none"} << QStringList{earlierBarLog};
  }
  void records() {
    QFETCH(QByteArray, output);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, progress);
    QFETCH(QStringList, log);

    // The output in one read is the reference for the finer cuts below, which also compare the
    // printed records and the last error that the row does not list.
    const Outcome outcome = interpret({output});
    QCOMPARE(outcome.steps, steps);
    QCOMPARE(outcome.progress, progress);
    QCOMPARE(outcome.log, log);
    QCOMPARE(outcome.diagnostics, QStringList());
    // A byte a read, and reads that end inside a redraw, change nothing.
    compareOutcomes(interpret(cutEvery(output, 1)), outcome);
    compareOutcomes(interpret(cutEvery(output, 5)), outcome);
  }

  // The tool's argument errors go to standard output only, and the error line
  // is what the run reports.
  void argumentErrors_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("diagnostics");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("lastError");

    // The second line counts as usage because it is indented. Diagnostics lose their indentation
    // and stay out of the log, and the error line still becomes the last error.
    QTest::newRow("usage over several lines and unrecognized arguments")
        << earlierBar + "usage: BrevantoTools [-h] -o O\n                     [--chunk-unet]\n"
                        "BrevantoTools: error: unrecognized arguments: --bogus\n"
        << QStringList{"usage: BrevantoTools [-h] -o O", "[--chunk-unet]",
                       "BrevantoTools: error: unrecognized arguments: --bogus"}
        << QStringList{earlierBarLog} << "BrevantoTools: error: unrecognized arguments: --bogus";
    // An error about a single argument goes to the log and not to the diagnostics, but it is
    // reported as the last error all the same.
    QTest::newRow("other parser errors are logged")
        << earlierBar + "BrevantoTools: error: argument --compute-unit: invalid choice: 'X'\n"
        << QStringList{}
        << QStringList{earlierBarLog,
                       "plain:BrevantoTools: error: argument --compute-unit: invalid choice: 'X'"}
        << "BrevantoTools: error: argument --compute-unit: invalid choice: 'X'";
    // The INFO record closes the usage block, so the indentation after it no longer means
    // anything. Usage text alone is not an error, hence the empty last error.
    QTest::newRow("an indented line after the usage block is logged")
        << QByteArray("usage: BrevantoTools [-h]\nINFO:x:next\n  indented\n")
        << QStringList{"usage: BrevantoTools [-h]"} << QStringList{"info:next", "plain:indented"}
        << QString();
  }
  void argumentErrors() {
    QFETCH(QByteArray, output);
    QFETCH(QStringList, diagnostics);
    QFETCH(QStringList, log);
    QFETCH(QString, lastError);

    const Outcome outcome = interpret({output});
    QCOMPARE(outcome.diagnostics, diagnostics);
    QCOMPARE(outcome.log, log);
    QCOMPARE(outcome.lastError, lastError);
  }

  void lastErrorIsTheNewestReported_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("lastError");

    QTest::newRow("none") << QByteArray("INFO:x:fine\nWARNING:x:careful\n") << QString();
    // The level and the logger name are cut off at the first two colons; the colon after "failed"
    // belongs to the message.
    QTest::newRow("error record keeps its own colons")
        << QByteArray("ERROR:__main__:Conversion failed: No space left on device\n")
        << "Conversion failed: No space left on device";
    // The exception line is an error too, but the ERROR record comes after it and replaces it.
    QTest::newRow("an error record after a traceback wins")
        << QByteArray("Traceback (most recent call last):\n  File \"x.py\", line 1\n"
                      "RuntimeError: boom\nERROR:__main__:Conversion failed: boom\n")
        << "Conversion failed: boom";
    // Indented lines belong to the traceback. The first line that is not indented names the
    // exception, ends the traceback and replaces the earlier ERROR record.
    QTest::newRow("an uncaught exception: its line ends the traceback")
        << QByteArray("ERROR:x:earlier\nTraceback (most recent call last):\n"
                      "  File \"x.py\", line 1, in <module>\n    main()\n"
                      "MemoryError: out of memory\n")
        << "MemoryError: out of memory";
    // With the prefix removed no message would be left, so the last error is the line as printed.
    QTest::newRow("an error record reduced to nothing is quoted whole")
        << QByteArray("ERROR:x:\n") << "ERROR:x:";
  }
  void lastErrorIsTheNewestReported() {
    QFETCH(QByteArray, output);
    QFETCH(QString, lastError);
    QCOMPARE(interpret({output}).lastError, lastError);
  }

  // However the pipe cuts and merges the tool's writes, the run comes out the same.
  void aRunIsTheSameForEverySplit() {
    const QList<QByteArray> writes = modelRunWrites();
    // One read per write is the reference. The checks that follow make sure it is right in itself,
    // since the comparisons further down only show that the splits agree with it.
    const Outcome expected = interpret(writes);
    QCOMPARE(expected.steps, (QStringList{"Convert Decoder", "Convert Unet", "Convert Text encoder",
                                          "Compress", "Clean up", "Done"}));
    // The record ended in CR LF, and the carriage return must not be left in the text.
    QVERIFY(expected.log.contains("info:Resources written to /out/café models"));
    QVERIFY(expected.log.contains("warning:odd byte \uFFFD in a record"));
    QVERIFY(expected.log.contains("warning:Output of the traced graph is a tuple: flattened"));

    const QByteArray all = joined(writes);
    compareOutcomes(interpret({all}), expected);
    compareOutcomes(interpret(cutEvery(all, 1)), expected);
    compareOutcomes(interpret(cutEvery(all, 7)), expected);
    compareOutcomes(interpret(cutEvery(all, 64)), expected);
    // Splits the run in two at each of its last 200 bytes. That stretch holds the blocks of the
    // finished compression bar, its separate line feed, the two-byte "é", the CR LF pair and both
    // end markers.
    for (qsizetype offset = all.size() - 200; offset < all.size(); ++offset) {
      compareOutcomes(interpret({all.left(offset), all.mid(offset)}), expected);
      // Stops at the first offset that differs and prints it; otherwise the loop would go on and
      // report the remaining offsets as well.
      if (QTest::currentTestFailed()) {
        qWarning() << "split at byte" << offset << "of" << all.size();
        return;
      }
    }
  }

  // What a run's log file keeps: records with their prefixes, a bar only in the
  // state it ended in, the parser's complaints too, a glued record on its bar's line.
  void recordsAsPrinted() {
    const QByteArray output =
        "INFO:__main__:Converting unet\n" + bar("Running MIL default pipeline", 0, 79) +
        bar("Running MIL default pipeline", 40, 79) +
        bar("Running MIL default pipeline", 79, 79, true) + "\r\n" + bar("Running MIL x", 1, 2) +
        "WARNING:w:glued\n" + "usage: BrevantoTools [-h]\nBrevantoTools: error: bad\n" + "no end";
    // The redraws at 0 and 40 are gone because the one at 79 replaced them. The CR LF after its
    // line feed is a record of its own, the empty string. The glued warning stays on its bar's
    // line here, whereas the log would show two entries, and "no end" is kept although no line
    // feed follows.
    const QStringList expected{
        "INFO:__main__:Converting unet",
        "Running MIL default pipeline: 100%|██████████| 79/79 [00:01<00:02, 30.1 passes/s]",
        "",
        "Running MIL x:  50%|█████     | 1/2 [00:01<00:02, 30.1 passes/s]WARNING:w:glued",
        "usage: BrevantoTools [-h]",
        "BrevantoTools: error: bad",
        "no end"};
    QCOMPARE(interpret({output}).records, expected);
    QCOMPARE(interpret(cutEvery(output, 3)).records, expected);
  }

  void theEndOfARunInOneRead() {
    // The finished bar and both end markers come in one read, so the bar must be logged before the
    // record after it is handled, and "Clean up" must be listed although "Done" follows at once.
    const QByteArray end = bar("Running MIL default pipeline", 79, 79) +
                           "\nINFO:__main__:Bundling resources for Brevanto\n"
                           "INFO:__main__:MLPackages removed\n";
    const Outcome outcome = interpret({"INFO:__main__:Converting unet\n", end});
    QCOMPARE(outcome.steps, (QStringList{"Convert Unet", "Clean up", "Done"}));
    QCOMPARE(outcome.log,
             (QStringList{"info:Converting unet",
                          "progress:Running MIL default pipeline: 100%|██████████| "
                          "79/79 [00:01<00:02, 30.1 passes/s]",
                          "info:Bundling resources for Brevanto", "info:MLPackages removed"}));
  }

  void aCharacterOrALineEndSplitAcrossReads() {
    const QList<QByteArray> whole{"INFO:x:caf\xc3\xa9\r\n",
                                  "\rRunning MIL a: 10%|\xe2\x96\x88| 1/10"};
    // Each read here ends at a whole character and a whole line end or bar, so nothing has to be
    // carried from one read to the next.
    const Outcome expected = interpret(whole);
    QCOMPARE(expected.log, (QStringList{"info:café", "progress:Running MIL a: 10%|█| 1/10"}));
    // Inside "é", inside "\r\n", and inside the bar's three-byte block.
    compareOutcomes(
        interpret({"INFO:x:caf\xc3", "\xa9\r\n\rRunning MIL a: 10%|\xe2\x96\x88| 1/10"}), expected);
    compareOutcomes(
        interpret({"INFO:x:caf\xc3\xa9\r", "\n\rRunning MIL a: 10%|\xe2\x96\x88| 1/10"}), expected);
    compareOutcomes(
        interpret({"INFO:x:caf\xc3\xa9\r\n\rRunning MIL a: 10%|\xe2", "\x96\x88| 1/10"}), expected);
  }

  void aMalformedByteStaysInItsOwnRecord() {
    // A stray lead byte at the end of one read must not break the bar of the next.
    const Outcome outcome =
        interpret({"WARNING:x:odd \xc3", "\rRunning MIL a: 10%|#| 1/10\n", "\xff\n"});
    // The carriage return that opens the next read cannot continue the lead byte, so the byte
    // becomes U+FFFD in the warning and the bar keeps its own start. That carriage return also
    // ends the warning, which had no line feed. The last record is plain text and clears the
    // progress.
    QCOMPARE(outcome.log, (QStringList{"warning:odd \uFFFD", "progress:Running MIL a: 10%|#| 1/10",
                                       "plain:\uFFFD"}));
    QCOMPARE(outcome.progress, (QStringList{"Running MIL a| 1/10|0.1", "none"}));
  }

  void aVeryLongLineIsHandledInBoundedParts() {
    // Five million characters are far more than one record may hold, so the line is logged in
    // several entries.
    const qsizetype length = 5 * 1000 * 1000;
    const QByteArray output = QByteArray(length, 'x') + "\nINFO:x:MLPackages removed\n";
    const Outcome expected = interpret({output});
    QCOMPARE(expected.log.last(), QStringLiteral("info:MLPackages removed"));
    QCOMPARE(expected.steps, QStringList{"Done"});
    // Every character arrives, in parts no longer than the record bound.
    QString logged;
    // Leaves out the last entry, the marker record. "plain:" is six characters, so mid(6) gives
    // the bare part, and the parts joined in order must give back the whole line.
    for (const QString &line : expected.log.first(expected.log.size() - 1)) {
      QVERIFY(line.startsWith("plain:"));
      logged += line.mid(6);
    }
    QCOMPARE(logged, QString(length, 'x'));
    // Entries are compared one by one, so the parts have to be cut at the same places for reads of
    // 65536 bytes as for a single read.
    compareOutcomes(interpret(cutEvery(output, 65536)), expected);
  }

  void aRecordEndsAtTheBoundWhateverTheReads() {
    Logger logger(nullptr);
    logger.setEchoToStandardOutput(false);
    ConverterOutputInterpreter interpreter(logger, [](QStringView) {});
    // Ten characters more than a record may hold: the first part is complete without a line feed,
    // and ten characters are left waiting.
    const QString line(ConverterOutputInterpreter::recordBound + 10, 'y');
    for (qsizetype start = 0; start < line.size(); start += 4096) {
      interpreter.feed(QStringView(line).mid(start, 4096));
    }
    // The first part was interpreted without waiting for the line to end.
    QVERIFY(!logger.isEmpty());
    // plainText() puts line feeds between entries, so they are removed before counting. Exactly
    // the bound has been logged; the ten characters left over appear after the line feed is fed.
    QCOMPARE(logger.plainText().remove('\n').size(), ConverterOutputInterpreter::recordBound);
    interpreter.feed(u"\n");
    QCOMPARE(logger.plainText().remove('\n'), line);
  }

  void aHeldBarIsShownOnceWithoutWaitingForItsEnd() {
    Logger logger(nullptr);
    logger.setEchoToStandardOutput(false);
    ConverterOutputInterpreter interpreter(logger, [](QStringView) {});
    // The record is complete and handled at once. The bar has neither a line end nor a following
    // redraw, so it is held and the progress is still empty.
    interpreter.feed(u"INFO:x:Converting unet\n\rRunning MIL a: 10%|#| 1/10");
    QVERIFY(interpreter.holdsProgress());
    QVERIFY(!interpreter.currentProgress());
    // Publishes the held bar without ending it: the progress is set and the log grows to two
    // entries.
    interpreter.applyHeldProgress();
    QCOMPARE(describe(interpreter.currentProgress()), QStringLiteral("Running MIL a| 1/10|0.1"));
    QCOMPARE(logLines(logger).size(), 2);
    // Its end changes nothing more; the next redraw replaces it.
    interpreter.feed(u"\rRunning MIL a: 20%|#| 2/10");
    // The second redraw takes the place of the first in the log. The line feed after it ends a bar
    // that has already been applied, so no third entry appears.
    interpreter.applyHeldProgress();
    interpreter.feed(u"\n");
    QCOMPARE(logLines(logger),
             (QStringList{"info:Converting unet", "progress:Running MIL a: 20%|#| 2/10"}));
    QCOMPARE(describe(interpreter.currentProgress()), QStringLiteral("Running MIL a| 2/10|0.2"));
  }

  // A progress read from the text being fed refers to that text until the feed
  // ends: the text's buffer is reused for the next read, and the progress, asked
  // for only then, keeps what it was.
  void aProgressOutlivesTheTextItWasReadFrom() {
    Logger logger(nullptr);
    logger.setEchoToStandardOutput(false);
    ConverterOutputInterpreter interpreter(logger, [](QStringView) {});
    QString read;
    read.append(u"\rRunning MIL a: 10%|#| 1/10\n");
    interpreter.feed(read);
    // Overwrites the buffer that was just fed. A progress still referring to it would now read as
    // a row of x, which is why the progress is not asked for before this point.
    read.fill(u'x');
    // Four characters without a line end make no record, so this feed neither sets nor clears a
    // progress.
    interpreter.feed(QStringView(read).first(4));
    QCOMPARE(describe(interpreter.currentProgress()), QStringLiteral("Running MIL a| 1/10|0.1"));
  }

  void aLineWithoutItsLineFeedIsShownWhenTheOutputPauses() {
    Logger logger(nullptr);
    logger.setEchoToStandardOutput(false);
    ConverterOutputInterpreter interpreter(logger, [](QStringView) {});
    interpreter.feed(u"Overwrite existing files? [y/N] ");
    // Text without a line end is held and not logged, as more of the line may follow. flush()
    // treats it as a finished record, which trims the blank at its end and leaves nothing held.
    QVERIFY(interpreter.holdsText());
    QVERIFY(logger.isEmpty());
    interpreter.flush();
    QVERIFY(!interpreter.holdsText());
    QCOMPARE(logLines(logger), QStringList{"plain:Overwrite existing files? [y/N]"});
  }

  void stepTexts() {
    QCOMPARE(Converter::description(Step::convertVaeEncoder), QStringLiteral("Convert Encoder"));
    QCOMPARE(Converter::description(Step::convertAdapter), QStringLiteral("Convert T2IAdapter"));
    QCOMPARE(Converter::description(Step::done), QStringLiteral("Done"));
    // The same limits as for ConverterProcess: 11 is the last value with a step, and values on
    // either side of the range give none.
    QCOMPARE(Converter::stepFromValue(11), Step::done);
    QCOMPARE(Converter::stepFromValue(12), std::nullopt);
    QCOMPARE(Converter::stepFromValue(-1), std::nullopt);
  }
};

// Needs no GUI application. The moc include has to follow the class, whose Q_OBJECT code it
// supplies.
QTEST_GUILESS_MAIN(TestConverterOutputInterpreter)
#include "tst_ConverterOutputInterpreter.moc"
