#include "engine/ConverterOutputInterpreter.h"

#include "engine/ProgressLineReader.h"
#include "log/Logger.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <utility>

namespace {

using Step = Converter::Step;

QRegularExpression lineRegex(const QString &pattern) {
  // (*ANY): "." and "$" treat every line break, also a lone carriage return, as a break.
  return QRegularExpression(QStringLiteral("(*ANY)") + pattern,
                            QRegularExpression::UseUnicodePropertiesOption);
}

// Only these progress bars feed the display; any other bar clears it.
const std::array<QLatin1StringView, 2> shownProgressLabels{
    QLatin1StringView("Running MIL"), QLatin1StringView("Running compression pass")};

const QLatin1StringView usagePrefix("usage: BrevantoTools");
const QLatin1StringView unrecognizedArgumentsPrefix("BrevantoTools: error: unrecognized arguments");
const QLatin1StringView argumentErrorPrefix("BrevantoTools: error:");
const QLatin1StringView tracebackStart("Traceback (most recent call last):");
// Every step marker is an INFO record; other records skip the marker table.
const QLatin1StringView markerRecordTag("INFO:");

const QHash<QString, Step> &moduleSteps() {
  static const QHash<QString, Step> steps{
      {QStringLiteral("vae_encoder"), Step::convertVaeEncoder},
      {QStringLiteral("vae_decoder"), Step::convertVaeDecoder},
      {QStringLiteral("unet"), Step::convertUnet},
      {QStringLiteral("text_encoder"), Step::convertTextEncoder},
      {QStringLiteral("safety_checker"), Step::convertSafetyChecker},
      {QStringLiteral("controlnet"), Step::convertControlNet},
  };
  return steps;
}

// A step marker clears the progress and moves to its step, or, lacking one, to
// the step of the module it names if that is known; the first marker that
// matches decides. Only a record holding the marker's words is matched
// against its pattern.
struct StepMarker {
  QLatin1StringView words;
  QRegularExpression pattern;
  std::optional<Step> step;
};

const std::array<StepMarker, 5> &stepMarkers() {
  static const std::array<StepMarker, 5> markers{{
      {QLatin1StringView("Converting "),
       lineRegex(QStringLiteral(R"(INFO:.*Converting ([^\s]+)$)")), std::nullopt},
      {QLatin1StringView("Loading embeddings"),
       lineRegex(QStringLiteral("INFO:.*Loading embeddings")), Step::loadEmbeddings},
      {QLatin1StringView("Quantizing weights"),
       lineRegex(QStringLiteral("INFO:.*Quantizing weights")), Step::compressOutput},
      {QLatin1StringView("Bundling resources for Brevanto"),
       lineRegex(QStringLiteral("INFO:.*Bundling resources for Brevanto$")), Step::cleanUp},
      {QLatin1StringView("MLPackages removed"),
       lineRegex(QStringLiteral("INFO:.*MLPackages removed$")), Step::done},
  }};
  return markers;
}

// A record written while a bar is still open lands on the bar's line; it
// starts where a record prefix follows the bar's closing bracket.
const QRegularExpression &recordAfterBar() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(\]\s*\K(?:INFO|WARNING|ERROR|CRITICAL|DEBUG):)"));
  return pattern;
}

// Whether a record glued to a bar may follow one of its closing brackets: a
// level's first letter after the bracket and any white space. Rules out the
// pattern above for almost every bar.
bool mayHoldRecordAfterBar(QStringView bar) {
  static const QLatin1StringView levelInitials("IWECD");
  for (qsizetype bracket = bar.indexOf(u']'); bracket >= 0;
       bracket = bar.indexOf(u']', bracket + 1)) {
    qsizetype next = bracket + 1;
    while (next < bar.size() && bar[next].isSpace()) {
      ++next;
    }
    if (next < bar.size() && levelInitials.contains(bar[next])) {
      return true;
    }
  }
  return false;
}

// Where a record glued to the bar starts; -1 when none is.
qsizetype recordStartAfterBar(const QString &bar) {
  if (!mayHoldRecordAfterBar(bar)) {
    return -1;
  }
  const QRegularExpressionMatch glued = recordAfterBar().match(bar);
  return glued.hasMatch() ? glued.capturedStart() : -1;
}

bool startsIndented(const QString &record) {
  return !record.isEmpty() && record.front().isSpace();
}

// Where a part of an over-long record may end without splitting a surrogate pair.
qsizetype partLength(QStringView text, qsizetype wanted) {
  return wanted > 0 && text[wanted - 1].isHighSurrogate() ? wanted - 1 : wanted;
}

} // namespace

ConverterOutputInterpreter::ConverterOutputInterpreter(Logger &logger,
                                                       DiagnosticWriter writeDiagnostic,
                                                       QObject *parent)
    : QObject(parent), m_logger(logger), m_writeDiagnostic(std::move(writeDiagnostic)) {}

// --- Framing ---------------------------------------------------------------

void ConverterOutputInterpreter::feed(QStringView text) {
  qsizetype position = 0;
  if (m_heldCarriageReturn && !text.isEmpty()) {
    m_heldCarriageReturn = false;
    if (text.front() == QLatin1Char('\n')) {
      endRecord();
      position = 1;
    } else {
      startProgressRecord();
    }
  }
  while (position < text.size()) {
    qsizetype lineBreak = position;
    while (lineBreak < text.size() && text[lineBreak] != QLatin1Char('\n') &&
           text[lineBreak] != QLatin1Char('\r')) {
      ++lineBreak;
    }
    appendToRecord(text.sliced(position, lineBreak - position));
    if (lineBreak == text.size()) {
      return;
    }
    if (text[lineBreak] == QLatin1Char('\n')) {
      endRecord();
      position = lineBreak + 1;
    } else if (lineBreak + 1 == text.size()) {
      m_heldCarriageReturn = true;
      return;
    } else if (text[lineBreak + 1] == QLatin1Char('\n')) {
      endRecord();
      position = lineBreak + 2;
    } else {
      startProgressRecord();
      position = lineBreak + 1;
    }
  }
}

void ConverterOutputInterpreter::appendToRecord(QStringView text) {
  if (text.isEmpty()) {
    return;
  }
  if (m_record == Record::none) {
    m_record = Record::ordinary;
  }
  while (m_recordText.size() + text.size() > recordBound) {
    const qsizetype taken = partLength(text, recordBound - m_recordText.size());
    m_recordText += text.first(taken);
    text = text.sliced(taken);
    const QString part = std::exchange(m_recordText, QString());
    emit recordEnded(part);
    if (m_record == Record::progress) {
      interpretProgressRecord(part, true);
      m_appliedBar.reset();
    } else {
      interpret(part, m_record);
    }
  }
  m_recordText += text;
}

void ConverterOutputInterpreter::endRecord(bool redrawn) {
  if (redrawn) {
    emit barRedrawn(m_recordText);
  } else {
    emit recordEnded(m_recordText);
  }
  if (m_record == Record::progress) {
    interpretProgressRecord(m_recordText, true);
  } else {
    // A line feed alone is an empty ordinary record.
    interpret(m_recordText, Record::ordinary);
  }
  // Keeps its buffer for the next record.
  m_recordText.resize(0);
  m_record = Record::none;
  m_appliedBar.reset();
}

void ConverterOutputInterpreter::startProgressRecord() {
  if (m_record == Record::progress && !mayHoldRecordAfterBar(m_recordText)) {
    supersedeBar();
  } else if (m_record != Record::none) {
    endRecord(m_record == Record::progress);
  }
  m_record = Record::progress;
}

// A redraw that a later one in hand replaces is not logged: a flood redraws its
// bars far faster than anyone can read them, and logging each was most of a
// flood's cost. Its progress still counts, and it is still announced, so the
// progress is the same however the reads fall.
void ConverterOutputInterpreter::supersedeBar() {
  applyProgressOf(QStringView(m_recordText).trimmed());
  emit barRedrawn(m_recordText);
  m_recordText.resize(0);
  m_appliedBar.reset();
}

void ConverterOutputInterpreter::applyHeldProgress() {
  if (holdsProgress()) {
    emit barRedrawn(m_recordText);
    interpretProgressRecord(m_recordText, false);
  }
}

// A redraw applied while open is not applied twice; a record glued to its
// bar is interpreted once it has ended.
void ConverterOutputInterpreter::interpretProgressRecord(const QString &record, bool ended) {
  const qsizetype gluedStart = recordStartAfterBar(record);
  const QString bar = gluedStart >= 0 ? record.left(gluedStart) : record;
  if (m_appliedBar != bar) {
    interpret(bar, Record::progress);
    m_appliedBar = bar;
  }
  if (ended && gluedStart >= 0) {
    interpret(record.mid(gluedStart), Record::ordinary);
  }
}

void ConverterOutputInterpreter::flush() {
  m_heldCarriageReturn = false;
  if (m_record != Record::none) {
    endRecord();
  }
}

// --- Interpreting one record -----------------------------------------------

void ConverterOutputInterpreter::interpret(const QString &record, Record kind) {
  const QString line = record.trimmed();
  if (kind == Record::progress) {
    interpretProgress(line);
  } else {
    noteErrorCandidate(record, line);
    interpretOrdinary(record, line);
  }
}

void ConverterOutputInterpreter::interpretProgress(const QString &line) {
  applyProgressOf(line);
  m_logger.append(line, LogLevel::progress);
}

void ConverterOutputInterpreter::applyProgressOf(QStringView line) {
  const std::optional<ProgressReading> reading = readProgressLine(line);
  bool percentReads = false;
  const qint64 percent = reading ? reading->digits.toLongLong(&percentReads) : 0;
  if (!percentReads) {
    return;
  }
  const bool shown =
      std::any_of(shownProgressLabels.begin(), shownProgressLabels.end(),
                  [&line](QLatin1StringView label) { return line.startsWith(label); });
  if (shown) {
    setCurrentProgress(StepProgress{line.left(line.indexOf(QLatin1Char(':'))).toString(),
                                    reading->tail.toString(), float(double(percent) / 100.0)});
  } else {
    setCurrentProgress(std::nullopt);
  }
}

void ConverterOutputInterpreter::interpretOrdinary(const QString &record, const QString &line) {
  if (line.contains(markerRecordTag)) {
    for (const StepMarker &marker : stepMarkers()) {
      if (!line.contains(marker.words)) {
        continue;
      }
      const QRegularExpressionMatch match = marker.pattern.match(line);
      if (match.hasMatch()) {
        setCurrentProgress(std::nullopt);
        const auto module = moduleSteps().constFind(match.captured(1));
        if (marker.step) {
          setCurrentStep(*marker.step);
        } else if (module != moduleSteps().cend()) {
          setCurrentStep(*module);
        } else {
          noteUnnamedWork();
        }
        m_logger.log(line);
        return;
      }
    }
  }
  if (isArgumentErrorRecord(record, line)) {
    m_writeDiagnostic(line);
    return;
  }
  setCurrentProgress(std::nullopt);
  m_logger.log(line);
}

// The parser's complaints go to standard output, not the log. Its usage text
// spans several lines, the later ones indented.
bool ConverterOutputInterpreter::isArgumentErrorRecord(const QString &record, const QString &line) {
  if (line.startsWith(usagePrefix)) {
    m_inUsage = true;
    return true;
  }
  if (m_inUsage && startsIndented(record) && !line.isEmpty()) {
    return true;
  }
  m_inUsage = false;
  return line.startsWith(unrecognizedArgumentsPrefix);
}

void ConverterOutputInterpreter::noteErrorCandidate(const QString &record, const QString &line) {
  if (line.startsWith(QLatin1StringView("ERROR:"))) {
    const QString message = Logger::classify(line).text;
    m_lastError = message.trimmed().isEmpty() ? line : message.trimmed();
  } else if (line.startsWith(argumentErrorPrefix)) {
    m_lastError = line;
  } else if (line.startsWith(tracebackStart)) {
    m_inTraceback = true;
  } else if (m_inTraceback && !line.isEmpty() && !startsIndented(record)) {
    // The exception line ends a traceback.
    m_lastError = line;
    m_inTraceback = false;
  }
}

bool ConverterOutputInterpreter::announces(Step step) {
  const auto &markers = stepMarkers();
  return moduleSteps().values().contains(step) ||
         std::any_of(markers.cbegin(), markers.cend(),
                     [step](const StepMarker &marker) { return marker.step == step; });
}

void ConverterOutputInterpreter::setCurrentStep(Step step) {
  if (m_currentStep != step) {
    m_currentStep = step;
    m_unnamedWorkStarted = false;
    emit currentStepChanged();
  }
}

void ConverterOutputInterpreter::noteUnnamedWork() {
  if (!m_unnamedWorkStarted) {
    m_unnamedWorkStarted = true;
    emit unnamedWorkStarted();
  }
}

void ConverterOutputInterpreter::setCurrentProgress(std::optional<StepProgress> progress) {
  if (m_currentProgress != progress) {
    m_currentProgress = std::move(progress);
    emit currentProgressChanged();
  }
}
