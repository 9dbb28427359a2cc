#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/ConverterTypes.h"
#include "engine/ProgressLineReader.h"
#include "log/LogLevel.h"

class Logger;

// Turns the converter's decoded output into records and interprets each one:
// step markers move the step, progress bars set the progress, every record is
// logged, and the tool's argument-parser complaints go to standard output.
//
// Reads are not records: a pipe merges and splits the tool's writes at any
// byte, so the text is cut here. A line feed ends a record ("\r\n" too); a
// carriage return not followed by a line feed starts a bar redraw. What comes
// out is the same for every way the same text is split into feed() calls.
class ConverterOutputInterpreter {
public:
  using Step = Converter::Step;
  using StepProgress = Converter::StepProgress;
  using DiagnosticWriter = std::function<void(QStringView line)>;
  // Keeps a line of the log (a record's message without its prefix, or a bar).
  using LogWriter = std::function<void(QStringView line, LogLevel level)>;

  // A record longer than this many characters is interpreted in parts of this
  // size, so a tool that never ends its line cannot exhaust memory.
  static constexpr qsizetype recordBound = qsizetype(1) << 20;

  // Hears what the interpretation does, on the thread that feeds it. Plain
  // calls: a flood ends a million records and bars, and a signal's dispatch
  // for each was a large part of the reading thread's time.
  class Listener {
  public:
    virtual ~Listener() = default;
    virtual void currentStepChanged() {}
    virtual void unnamedWorkStarted() {}
    virtual void currentProgressChanged() {}
    // Every record as the tool printed it, once it has ended; a bar ends with
    // its line feed (or the end of the output), not with its next redraw. The
    // text is a view of the output being read, valid during the call only.
    virtual void recordEnded(QStringView record) { Q_UNUSED(record); }
    // The state of a bar still being redrawn, until a later redraw or its end;
    // a view too. A redraw that the next one replaces before it was told of
    // (a flood's) is not told: the next one is.
    virtual void barRedrawn(QStringView bar) { Q_UNUSED(bar); }
  };

  // The listener, if any, must outlive the interpreter.
  ConverterOutputInterpreter(LogWriter writeLog, DiagnosticWriter writeDiagnostic,
                             Listener *listener = nullptr);
  // Appends the log's lines to the logger.
  ConverterOutputInterpreter(Logger &logger, DiagnosticWriter writeDiagnostic,
                             Listener *listener = nullptr);
  ConverterOutputInterpreter(const ConverterOutputInterpreter &) = delete;
  ConverterOutputInterpreter &operator=(const ConverterOutputInterpreter &) = delete;

  // Interprets every record the text completes and holds the unfinished rest.
  void feed(QStringView text);
  // The same for text whose line feeds and carriage returns are known already:
  // `lineBreaks` holds where each stands, in order. `holdsRareCharacters` is
  // false only for text known to hold no other line break and no character
  // beyond the basic plane (see Utf8StreamDecoder::holdsRareCharacters).
  void feed(QStringView text, std::span<const qsizetype> lineBreaks,
            bool holdsRareCharacters = true);
  // Interprets a bar redraw that is still open as it stands (its end is the
  // next redraw, which may never come).
  void applyHeldProgress();
  // Interprets everything held as it stands: the output ended or went quiet.
  void flush();
  // Applies the progress of a redraw that a later one replaced, which waits for
  // the later one to end (see supersedeBar): the reader calls it once the pipe
  // is empty, so a bar redrawn more often than its pause still moves as it goes.
  void applySupersededProgress();

  bool holdsProgress() const { return m_record == Record::progress; }
  bool holdsText() const { return m_record != Record::none || m_heldCarriageReturn; }

  Step currentStep() const { return m_currentStep; }
  // Whether the converter, since the current step began, announced converting
  // a module that no step stands for: work past the current step that the
  // converter never names as a step of its own.
  bool hasUnnamedWorkStarted() const { return m_unnamedWorkStarted; }
  // Whether some marker sets this step; the others are never current.
  static bool announces(Step step);
  const std::optional<StepProgress> &currentProgress() const;
  // The same with its texts as views, valid until the interpretation goes on:
  // a progress read from the text being fed is not copied until that feed ends
  // or currentProgress() is asked for, as a flood's bars mostly give way to a
  // record in the same feed.
  struct ProgressView {
    QStringView step;
    QStringView etaString;
    float percentage = 0;
  };
  std::optional<ProgressView> currentProgressView() const;
  // The last error the tool reported (an error record, an argument-parser error,
  // or the exception line that ends a traceback); empty when it reported none.
  const QString &lastError() const { return m_lastError; }

private:
  enum class Record { none, ordinary, progress };

  QStringView record() const;
  void appendToRecord(QStringView text);
  void carryRecord();
  void clearRecord();
  void interpretBoundedPart();
  void endRecord(bool redrawn = false);
  void startProgressRecord();
  void supersedeBar();
  void interpret(QStringView record, Record kind);
  void interpretProgressRecord(QStringView record, bool ended);
  void interpretProgress(QStringView line);
  void deferProgressOf(QStringView bar);
  void settleSupersededInFeed();
  void keepDeferredBar();
  struct BarProgress {
    ProgressReading reading;
    qint64 percent = 0;
  };
  std::optional<BarProgress> readProgress(QStringView line) const;
  bool liesInPlainText(QStringView line) const;
  void applyProgressOf(QStringView line);
  void setProgressOf(QStringView line, const BarProgress &progress);
  void interpretOrdinary(QStringView record, QStringView line);
  bool isArgumentErrorRecord(QStringView record, QStringView line);
  void noteErrorCandidate(QStringView record, QStringView line);
  void setCurrentStep(Step step);
  void noteUnnamedWork();
  void setCurrentProgress(QStringView step, QStringView etaString, float percentage);
  void clearCurrentProgress();
  void keepProgressTexts() const;
  void logRecord(QStringView line);

  LogWriter m_writeLog;
  DiagnosticWriter m_writeDiagnostic;
  Listener &m_listener;

  // The record being received and what kind it is. Its text is a view of the
  // text being fed while it lies wholly inside it, and is copied only to be
  // carried over to the next feed (or to be cut at the record bound).
  QString m_carriedText;
  QStringView m_textInFeed;
  // The text being fed when it holds no rare character; empty otherwise.
  QStringView m_plainTextInFeed;
  Record m_record = Record::none;
  // The bar of the open redraw as last applied; it is applied again only if it grows.
  std::optional<QString> m_appliedBar;
  // The newest superseded redraw that reads as progress and is not applied yet
  // (see supersedeBar), a view of the text being fed or of its own copy; and
  // the redraws superseded after it in the text being fed, not read yet.
  std::optional<QStringView> m_deferredBar;
  QString m_deferredBarText;
  bool m_deferredBarInFeed = false;
  std::vector<QStringView> m_supersededInFeed;
  // A carriage return at the end of the text so far: a line end if a line
  // feed follows, the start of a redraw otherwise.
  bool m_heldCarriageReturn = false;
  // Inside the argument parser's usage block, whose indented lines follow its first.
  bool m_inUsage = false;
  bool m_inTraceback = false;

  Step m_currentStep = Step::initialize;
  bool m_unnamedWorkStarted = false;
  // Its texts are stale while m_progressTextsInFeed holds them (see
  // setCurrentProgress): copied in when asked for.
  mutable std::optional<StepProgress> m_currentProgress;
  struct ProgressTexts {
    QStringView step;
    QStringView etaString;
  };
  mutable std::optional<ProgressTexts> m_progressTextsInFeed;
  // The text being fed, during feed().
  QStringView m_fedText;
  // The texts of a progress just cleared, kept for the next one: a flood
  // alternates records, which clear the progress, and bars, which set it.
  StepProgress m_spareProgress;
  QString m_lastError;
  // The line breaks of a text fed without them, found by a scan.
  std::vector<qsizetype> m_scannedLineBreaks;
};
