#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "engine/ConverterTypes.h"
#include "log/LogLevel.h"

// What the interpretation of some of the converter's output did, in order, for
// the thread that shows it to replay: log lines, records and bar redraws, step
// and progress changes. A bar redraw or a progress change that a later one in
// the batch replaces before a record ends (or, for a progress, the step
// changes) keeps its place but takes the later state: a flood redraws its bars
// far faster than anyone reads them, and the thread that shows them should not
// pay for each.
class ConverterOutputBatch {
public:
  using Step = Converter::Step;
  using StepProgress = Converter::StepProgress;

  enum class Kind { logLine, recordEnded, barRedrawn, stepChanged, unnamedWorkStarted, progress };

  struct Entry {
    Kind kind;
    // The entry's text in text(), or its index in the batch's progress states.
    qsizetype offset = 0;
    qsizetype length = 0;
    // The log line's level, or the step's value.
    int value = 0;
  };

  bool isEmpty() const { return m_entries.empty(); }
  qsizetype textSize() const { return m_text.size(); }
  const std::vector<Entry> &entries() const { return m_entries; }
  QStringView text(const Entry &entry) const {
    return QStringView(m_text).sliced(entry.offset, entry.length);
  }
  LogLevel level(const Entry &entry) const { return LogLevel(entry.value); }
  Step step(const Entry &entry) const { return Step(entry.value); }
  // A progress whose texts are views of the batch, valid while it is.
  struct ProgressView {
    QStringView step;
    QStringView etaString;
    float percentage = 0;
  };
  std::optional<ProgressView> progress(const Entry &entry) const;
  // The last error the tool had reported when the batch was handed over.
  const QString &lastError() const { return m_lastError; }

  // A log line that lies within the record or bar added just before it (its
  // message) takes its text from there instead of a copy of its own.
  void addLogLine(QStringView line, LogLevel level);
  void addRecord(QStringView record);
  void addBarRedraw(QStringView bar);
  void addStepChange(Step step);
  void addUnnamedWork();
  // Its texts share the record or bar added just before it when they lie there.
  void addProgress(const std::optional<ProgressView> &progress);
  void setLastError(const QString &error) { m_lastError = error; }
  // The texts handed in so far are gone: no later log line may share them.
  void forgetSource() { m_source = {}; }

  // Room for this many characters of text, so that a batch growing to it is
  // not copied on the way.
  void reserve(qsizetype characters) { m_text.reserve(characters); }
  // Empties the batch but keeps its memory: a fresh buffer's pages are faulted
  // in one by one, which a flood would pay for every batch.
  void clear();

private:
  qsizetype appendText(QStringView text);
  qsizetype appendSourceText(QStringView text);
  qsizetype sharedSourceOffset(QStringView text);
  // Whether text from `offset` on may be dropped: no log line shares it.
  bool mayDropTextFrom(qsizetype offset) const { return offset >= m_sharedTextEnd; }

  QString m_text;
  std::vector<Entry> m_entries;
  // The progress texts are kept in the batch's text as well: a copy of the
  // interpreter's strings would be detached and freed on the other thread.
  struct ProgressState {
    bool present = false;
    // Its texts follow one another at the end of the text, appended for it alone.
    bool ownText = false;
    qsizetype stepOffset = 0;
    qsizetype stepLength = 0;
    qsizetype etaOffset = 0;
    qsizetype etaLength = 0;
    float percentage = 0;
  };
  ProgressState stateOf(const std::optional<ProgressView> &progress);

  std::vector<ProgressState> m_progresses;
  QString m_lastError;
  // Where the newest bar redraw and progress entries stand, and the newest
  // record and step change they may not be merged across; -1 for none.
  qsizetype m_lastBar = -1;
  qsizetype m_lastProgress = -1;
  qsizetype m_lastRecord = -1;
  qsizetype m_lastStepChange = -1;
  // The text of the newest record or bar as it was handed in, valid during that
  // call, and where its copy starts; a log line inside it shares the copy.
  QStringView m_source;
  qsizetype m_sourceOffset = 0;
  // The end of the text that log lines share.
  qsizetype m_sharedTextEnd = 0;
};
