#include "engine/ConverterOutputBatch.h"

#include "engine/LiesWithin.h"
#include "log/ByteAppend.h"

#include <algorithm>

qsizetype ConverterOutputBatch::appendText(QStringView text) {
  const qsizetype offset = m_text.size();
  appendGrowing(m_text, text);
  return offset;
}

qsizetype ConverterOutputBatch::appendSourceText(QStringView text) {
  m_source = text;
  m_sourceOffset = appendText(text);
  return m_sourceOffset;
}

// Where the text's copy stands when it lies in the newest record or bar, which
// then keeps it; -1 when it does not lie there.
qsizetype ConverterOutputBatch::sharedSourceOffset(QStringView text) {
  if (!liesWithin(text, m_source)) {
    return -1;
  }
  const qsizetype offset = m_sourceOffset + (text.utf16() - m_source.utf16());
  m_sharedTextEnd = std::max(m_sharedTextEnd, offset + text.size());
  return offset;
}

// The interpreter logs a record's message (or a bar) right after telling of the
// record: most log lines need no text of their own.
void ConverterOutputBatch::addLogLine(QStringView line, LogLevel level) {
  const qsizetype shared = sharedSourceOffset(line);
  const qsizetype offset = shared >= 0 ? shared : appendText(line);
  m_entries.push_back({Kind::logLine, offset, line.size(), int(level)});
}

void ConverterOutputBatch::addRecord(QStringView record) {
  m_lastRecord = qsizetype(m_entries.size());
  m_entries.push_back({Kind::recordEnded, appendSourceText(record), record.size(), 0});
}

// A listener keeps only a bar's latest state until a record ends it.
void ConverterOutputBatch::addBarRedraw(QStringView bar) {
  if (m_lastBar > m_lastRecord) {
    Entry &replaced = m_entries[std::size_t(m_lastBar)];
    // Nothing after the replaced bar kept text of its own, and no log line
    // shares it: its text makes room.
    if (replaced.offset + replaced.length == m_text.size() && mayDropTextFrom(replaced.offset)) {
      m_text.truncate(replaced.offset);
    }
    replaced.offset = appendSourceText(bar);
    replaced.length = bar.size();
    return;
  }
  m_lastBar = qsizetype(m_entries.size());
  m_entries.push_back({Kind::barRedrawn, appendSourceText(bar), bar.size(), 0});
}

void ConverterOutputBatch::addStepChange(Step step) {
  m_lastStepChange = qsizetype(m_entries.size());
  m_entries.push_back({Kind::stepChanged, 0, 0, int(step)});
}

void ConverterOutputBatch::addUnnamedWork() {
  m_lastStepChange = qsizetype(m_entries.size());
  m_entries.push_back({Kind::unnamedWorkStarted, 0, 0, 0});
}

// Observers of the step read the progress when it changes, and the run's log
// file when a record ends, so a progress is not merged across either.
void ConverterOutputBatch::addProgress(const std::optional<ProgressView> &progress) {
  if (m_lastProgress > m_lastStepChange && m_lastProgress > m_lastRecord) {
    ProgressState &replaced =
        m_progresses[std::size_t(m_entries[std::size_t(m_lastProgress)].offset)];
    // Its own texts make room when nothing kept text after them.
    if (replaced.ownText && replaced.etaOffset + replaced.etaLength == m_text.size() &&
        mayDropTextFrom(replaced.stepOffset)) {
      m_text.truncate(replaced.stepOffset);
    }
    replaced = stateOf(progress);
    return;
  }
  m_lastProgress = qsizetype(m_entries.size());
  m_entries.push_back({Kind::progress, qsizetype(m_progresses.size()), 0, 0});
  m_progresses.push_back(stateOf(progress));
}

ConverterOutputBatch::ProgressState
ConverterOutputBatch::stateOf(const std::optional<ProgressView> &progress) {
  if (!progress) {
    return {};
  }
  const QStringView step = progress->step;
  const QStringView eta = progress->etaString;
  const float percentage = progress->percentage;
  const qsizetype sharedStep = sharedSourceOffset(step);
  const qsizetype sharedEta = sharedStep >= 0 ? sharedSourceOffset(eta) : -1;
  if (sharedEta >= 0) {
    return {true, false, sharedStep, step.size(), sharedEta, eta.size(), percentage};
  }
  const qsizetype stepOffset = appendText(step);
  const qsizetype etaOffset = appendText(eta);
  return {true, true, stepOffset, step.size(), etaOffset, eta.size(), percentage};
}

std::optional<ConverterOutputBatch::ProgressView>
ConverterOutputBatch::progress(const Entry &entry) const {
  const ProgressState &state = m_progresses[std::size_t(entry.offset)];
  if (!state.present) {
    return std::nullopt;
  }
  const QStringView text(m_text);
  return ProgressView{text.sliced(state.stepOffset, state.stepLength),
                      text.sliced(state.etaOffset, state.etaLength), state.percentage};
}

void ConverterOutputBatch::clear() {
  m_text.resize(0);
  m_entries.clear();
  m_progresses.clear();
  m_lastBar = m_lastProgress = m_lastRecord = m_lastStepChange = -1;
  m_source = {};
  m_sourceOffset = m_sharedTextEnd = 0;
}
