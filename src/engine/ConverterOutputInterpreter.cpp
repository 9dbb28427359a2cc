#include "engine/ConverterOutputInterpreter.h"

#include "engine/CharacterSearch.h"
#include "engine/LiesWithin.h"
#include "engine/ProgressLineReader.h"
#include "log/Latin1Prefix.h"
#include "log/Logger.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
// Its first letter, which a scan looks for.
constexpr char16_t markerTagInitial = u'I';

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

// The markers' words, in the order of stepMarkers().
constexpr std::array<QLatin1StringView, 5> markerWords{
    QLatin1StringView("Converting "), QLatin1StringView("Loading embeddings"),
    QLatin1StringView("Quantizing weights"), QLatin1StringView("Bundling resources for Brevanto"),
    QLatin1StringView("MLPackages removed")};

const std::array<StepMarker, 5> &stepMarkers() {
  static const std::array<StepMarker, 5> markers{{
      {markerWords[0], lineRegex(QStringLiteral(R"(INFO:.*Converting ([^\s]+)$)")), std::nullopt},
      {markerWords[1], lineRegex(QStringLiteral("INFO:.*Loading embeddings")),
       Step::loadEmbeddings},
      {markerWords[2], lineRegex(QStringLiteral("INFO:.*Quantizing weights")),
       Step::compressOutput},
      {markerWords[3], lineRegex(QStringLiteral("INFO:.*Bundling resources for Brevanto$")),
       Step::cleanUp},
      {markerWords[4], lineRegex(QStringLiteral("INFO:.*MLPackages removed$")), Step::done},
  }};
  return markers;
}

// Where the first letter of some marker's words stands at or after `from`; the
// line's size when none does. Sixteen characters are compared at once: one
// character at a time, this was most of an ordinary record's interpretation.
qsizetype markerInitialIn(QStringView line, qsizetype from) {
  constexpr char16_t converting = u'C';
  constexpr char16_t loading = u'L';
  constexpr char16_t quantizing = u'Q';
  constexpr char16_t bundling = u'B';
  constexpr char16_t packages = u'M';
  static_assert(markerWords[0].front().unicode() == converting &&
                markerWords[1].front().unicode() == loading &&
                markerWords[2].front().unicode() == quantizing &&
                markerWords[3].front().unicode() == bundling &&
                markerWords[4].front().unicode() == packages);
  return indexOfAny<converting, loading, quantizing, bundling, packages>(line, from);
}

// A record written while a bar is still open lands on the bar's line; it
// starts where a record prefix follows the bar's closing bracket.
const QRegularExpression &recordAfterBar() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(\]\s*\K(?:INFO|WARNING|ERROR|CRITICAL|DEBUG):)"));
  return pattern;
}

// Where the marker tag first stands; -1 when it does not. Its first letter is
// found by a scan for one character, which outran a search for the whole word
// on a flood's short records.
qsizetype markerTagIn(QStringView line) {
  for (qsizetype at = indexOfAny<markerTagInitial>(line, 0); at < line.size();
       at = indexOfAny<markerTagInitial>(line, at + 1)) {
    if (startsWithLatin1(line.sliced(at), markerRecordTag)) {
      return at;
    }
  }
  return -1;
}

// Whether a record glued to a bar may follow one of its closing brackets: a
// level's first letter after the bracket and any white space. Rules out the
// pattern above for almost every bar.
bool mayHoldRecordAfterBar(QStringView bar) {
  static const QLatin1StringView levelInitials("IWECD");
  for (qsizetype bracket = indexOfAny<u']'>(bar, 0); bracket < bar.size();
       bracket = indexOfAny<u']'>(bar, bracket + 1)) {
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
qsizetype recordStartAfterBar(QStringView bar) {
  if (!mayHoldRecordAfterBar(bar)) {
    return -1;
  }
  const QRegularExpressionMatch glued = recordAfterBar().match(bar);
  return glued.hasMatch() ? glued.capturedStart() : -1;
}

// Which markers' words follow the marker tag at `tag`, as bits in the order of
// the markers. Each word is looked for only where its first letter stands, in
// one pass over the line instead of one search per marker.
unsigned markersWhoseWordsFollow(QStringView line, qsizetype tag) {
  unsigned found = 0;
  for (qsizetype at = markerInitialIn(line, tag + markerRecordTag.size()); at < line.size();
       at = markerInitialIn(line, at + 1)) {
    const QChar character = line[at];
    for (std::size_t index = 0; index < markerWords.size(); ++index) {
      const QLatin1StringView words = markerWords[index];
      if (character == QLatin1Char(words.front()) && startsWithLatin1(line.sliced(at), words)) {
        found |= 1U << index;
      }
    }
  }
  return found;
}

// The number the percentage's digits make; none when there are no digits or
// the number is beyond 64 bits. A bar's few ASCII digits are read by hand.
std::optional<qint64> percentOf(QStringView digits) {
  constexpr qsizetype surelyInRange = 18;
  const auto isAsciiDigit = [](QChar character) { return character >= u'0' && character <= u'9'; };
  if (!digits.isEmpty() && digits.size() <= surelyInRange &&
      std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
    qint64 value = 0;
    for (const QChar digit : digits) {
      value = value * 10 + (digit.unicode() - u'0');
    }
    return value;
  }
  bool reads = false;
  const qint64 value = digits.toLongLong(&reads);
  return reads ? std::optional(value) : std::nullopt;
}

// Sets the text in the string's own buffer when it is large enough.
void replaceText(QString &target, QStringView text) {
  if (target != text) {
    target.resize(0);
    target.append(text);
  }
}

bool startsIndented(QStringView record) {
  return !record.isEmpty() && record.front().isSpace();
}

// Where a part of an over-long record may end without splitting a surrogate pair.
qsizetype partLength(QStringView text, qsizetype wanted) {
  return wanted > 0 && text[wanted - 1].isHighSurrogate() ? wanted - 1 : wanted;
}

// The record without white space at either end, as QStringView::trimmed gives
// it. Most records start and end with a visible ASCII character and are taken
// as they are: Qt's out-of-line trim was called for every record and bar.
QStringView trimmedLine(QStringView record) {
  const auto visibleAscii = [](QChar character) {
    return character.unicode() > u' ' && character.unicode() < 0x7F;
  };
  if (!record.isEmpty() && visibleAscii(record.front()) && visibleAscii(record.back())) {
    return record;
  }
  return record.trimmed();
}

// Stands in for a listener not given.
ConverterOutputInterpreter::Listener nobodyListens;

} // namespace

ConverterOutputInterpreter::ConverterOutputInterpreter(LogWriter writeLog,
                                                       DiagnosticWriter writeDiagnostic,
                                                       Listener *listener)
    : m_writeLog(std::move(writeLog)), m_writeDiagnostic(std::move(writeDiagnostic)),
      m_listener(listener ? *listener : nobodyListens) {}

ConverterOutputInterpreter::ConverterOutputInterpreter(Logger &logger,
                                                       DiagnosticWriter writeDiagnostic,
                                                       Listener *listener)
    : ConverterOutputInterpreter(
          [&logger](QStringView line, LogLevel level) { logger.append(line, level); },
          std::move(writeDiagnostic), listener) {}

// --- Framing ---------------------------------------------------------------

void ConverterOutputInterpreter::feed(QStringView text) {
  m_scannedLineBreaks.clear();
  for (qsizetype at = indexOfAny<u'\n', u'\r'>(text, 0); at < text.size();
       at = indexOfAny<u'\n', u'\r'>(text, at + 1)) {
    m_scannedLineBreaks.push_back(at);
  }
  feed(text, m_scannedLineBreaks);
}

void ConverterOutputInterpreter::feed(QStringView text, std::span<const qsizetype> lineBreaks,
                                      bool holdsRareCharacters) {
  m_fedText = text;
  m_plainTextInFeed = holdsRareCharacters ? QStringView() : text;
  auto nextBreak = lineBreaks.begin();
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
    // A "\r\n" is passed over whole.
    while (nextBreak != lineBreaks.end() && *nextBreak < position) {
      ++nextBreak;
    }
    const qsizetype lineBreak = nextBreak != lineBreaks.end() ? *nextBreak : text.size();
    appendToRecord(text.sliced(position, lineBreak - position));
    if (lineBreak == text.size()) {
      break;
    }
    if (text[lineBreak] == QLatin1Char('\n')) {
      endRecord();
      position = lineBreak + 1;
    } else if (lineBreak + 1 == text.size()) {
      m_heldCarriageReturn = true;
      break;
    } else if (text[lineBreak + 1] == QLatin1Char('\n')) {
      endRecord();
      position = lineBreak + 2;
    } else {
      startProgressRecord();
      position = lineBreak + 1;
    }
  }
  carryRecord();
  keepDeferredBar();
  keepProgressTexts();
  m_plainTextInFeed = QStringView();
  m_fedText = QStringView();
}

QStringView ConverterOutputInterpreter::record() const {
  return m_carriedText.isEmpty() ? m_textInFeed : QStringView(m_carriedText);
}

void ConverterOutputInterpreter::appendToRecord(QStringView text) {
  if (text.isEmpty()) {
    return;
  }
  if (m_record == Record::none) {
    m_record = Record::ordinary;
  }
  if (m_carriedText.isEmpty() && m_textInFeed.isEmpty()) {
    m_textInFeed = text;
  } else {
    carryRecord();
    m_carriedText += text;
  }
  while (record().size() > recordBound) {
    interpretBoundedPart();
  }
}

// The unfinished record outlives the text it was fed in.
void ConverterOutputInterpreter::carryRecord() {
  m_carriedText += m_textInFeed;
  m_textInFeed = QStringView();
}

void ConverterOutputInterpreter::clearRecord() {
  // Keeps its buffer for the next record that must be carried. Most records
  // are never carried: the check is cheaper than Qt's resize.
  if (!m_carriedText.isEmpty()) {
    m_carriedText.resize(0);
  }
  m_textInFeed = QStringView();
}

// Cuts the record's first part at the bound, where the same characters are
// cut however they were read.
void ConverterOutputInterpreter::interpretBoundedPart() {
  const QStringView whole = record();
  const qsizetype taken = partLength(whole, recordBound);
  const QStringView part = whole.first(taken);
  m_listener.recordEnded(part);
  if (m_record == Record::progress) {
    interpretProgressRecord(part, true);
    m_appliedBar.reset();
  } else {
    interpret(part, m_record);
  }
  if (m_carriedText.isEmpty()) {
    m_textInFeed = m_textInFeed.sliced(taken);
  } else {
    m_carriedText.remove(0, taken);
  }
}

void ConverterOutputInterpreter::endRecord(bool redrawn) {
  const QStringView text = record();
  if (redrawn) {
    m_listener.barRedrawn(text);
  } else {
    m_listener.recordEnded(text);
  }
  if (m_record == Record::progress) {
    interpretProgressRecord(text, true);
  } else {
    // A line feed alone is an empty ordinary record.
    interpret(text, Record::ordinary);
  }
  clearRecord();
  m_record = Record::none;
  m_appliedBar.reset();
}

void ConverterOutputInterpreter::startProgressRecord() {
  if (m_record == Record::progress && !mayHoldRecordAfterBar(record())) {
    supersedeBar();
  } else if (m_record != Record::none) {
    endRecord(m_record == Record::progress);
  }
  m_record = Record::progress;
}

// A redraw that a later one in hand replaces is neither logged nor announced: a
// flood redraws its bars far faster than anyone can read them, and the later
// redraw is announced in its place. Its progress counts only if no later redraw
// of the bar reads as progress, so it is read only then (see applyProgressOf).
// Superseding does not depend on how the reads fall, so neither does the progress.
void ConverterOutputInterpreter::supersedeBar() {
  const QStringView bar = record();
  if (!m_appliedBar || *m_appliedBar != bar) {
    deferProgressOf(bar);
  }
  clearRecord();
  m_appliedBar.reset();
}

// Keeps the superseded redraws that may still decide the progress. Those in the
// fed text are only noted: the newest that reads as progress decides, and in a
// flood the redraw that ends them reads as progress itself, so none of them is
// read at all. A carried record's buffer is reused at once, so such a redraw is
// read now, after those before it.
void ConverterOutputInterpreter::deferProgressOf(QStringView bar) {
  if (m_carriedText.isEmpty()) {
    m_supersededInFeed.push_back(bar);
    return;
  }
  settleSupersededInFeed();
  if (readProgress(trimmedLine(bar))) {
    replaceText(m_deferredBarText, bar);
    m_deferredBar = QStringView(m_deferredBarText);
    m_deferredBarInFeed = false;
  }
}

// The newest of the redraws noted in the feed that reads as progress takes the
// place of the deferred one; the older ones no longer count.
void ConverterOutputInterpreter::settleSupersededInFeed() {
  for (auto bar = m_supersededInFeed.rbegin(); bar != m_supersededInFeed.rend(); ++bar) {
    if (readProgress(trimmedLine(*bar))) {
      m_deferredBar = *bar;
      m_deferredBarInFeed = true;
      break;
    }
  }
  m_supersededInFeed.clear();
}

// The deferred redraw outlives the text it was fed in.
void ConverterOutputInterpreter::keepDeferredBar() {
  settleSupersededInFeed();
  if (m_deferredBar && m_deferredBarInFeed) {
    replaceText(m_deferredBarText, *m_deferredBar);
    m_deferredBar = QStringView(m_deferredBarText);
    m_deferredBarInFeed = false;
  }
}

void ConverterOutputInterpreter::applyHeldProgress() {
  if (holdsProgress()) {
    m_listener.barRedrawn(record());
    interpretProgressRecord(record(), false);
  }
}

// A redraw applied while open is not applied twice; a record glued to its
// bar is interpreted once it has ended.
void ConverterOutputInterpreter::interpretProgressRecord(QStringView record, bool ended) {
  const qsizetype gluedStart = recordStartAfterBar(record);
  const QStringView bar = gluedStart >= 0 ? record.first(gluedStart) : record;
  if (!m_appliedBar || *m_appliedBar != bar) {
    interpret(bar, Record::progress);
    // An ended record forgets its bar at once.
    if (!ended) {
      m_appliedBar = bar.toString();
    }
  }
  if (ended && gluedStart >= 0) {
    interpret(record.sliced(gluedStart), Record::ordinary);
  }
}

void ConverterOutputInterpreter::flush() {
  m_heldCarriageReturn = false;
  if (m_record != Record::none) {
    endRecord();
  }
}

// --- Interpreting one record -----------------------------------------------

void ConverterOutputInterpreter::interpret(QStringView record, Record kind) {
  const QStringView line = trimmedLine(record);
  if (kind == Record::progress) {
    interpretProgress(line);
  } else {
    noteErrorCandidate(record, line);
    interpretOrdinary(record, line);
  }
}

void ConverterOutputInterpreter::interpretProgress(QStringView line) {
  applyProgressOf(line);
  m_writeLog(line, LogLevel::progress);
}

// A bar's progress: a reading with a percentage, or none.
std::optional<ConverterOutputInterpreter::BarProgress>
ConverterOutputInterpreter::readProgress(QStringView line) const {
  const std::optional<ProgressReading> reading =
      liesInPlainText(line) ? readPlainProgressLine(line) : readProgressLine(line);
  const std::optional<qint64> percent = reading ? percentOf(reading->digits) : std::nullopt;
  if (!percent) {
    return std::nullopt;
  }
  return BarProgress{*reading, *percent};
}

// A redraw that reads as progress decides it, and the superseded redraws before
// it do not count; one that does not leaves the newest of them in force.
void ConverterOutputInterpreter::applyProgressOf(QStringView line) {
  const std::optional<BarProgress> progress = readProgress(line);
  if (!progress) {
    applySupersededProgress();
    return;
  }
  m_deferredBar.reset();
  m_supersededInFeed.clear();
  setProgressOf(line, *progress);
}

// Whether the line is part of text fed without rare characters: a record
// holds no line feed or carriage return, so it is then plain throughout. A
// carried record or a kept copy is read in full.
bool ConverterOutputInterpreter::liesInPlainText(QStringView line) const {
  return liesWithin(line, m_plainTextInFeed);
}

void ConverterOutputInterpreter::applySupersededProgress() {
  settleSupersededInFeed();
  if (!m_deferredBar) {
    return;
  }
  const QStringView line = trimmedLine(*m_deferredBar);
  m_deferredBar.reset();
  if (const std::optional<BarProgress> progress = readProgress(line)) {
    setProgressOf(line, *progress);
  }
}

void ConverterOutputInterpreter::setProgressOf(QStringView line, const BarProgress &progress) {
  const bool shown =
      std::any_of(shownProgressLabels.begin(), shownProgressLabels.end(),
                  [&line](QLatin1StringView label) { return startsWithLatin1(line, label); });
  if (shown) {
    setCurrentProgress(line.first(indexOfAny<u':'>(line, 0)), progress.reading.tail,
                       float(double(progress.percent) / 100.0));
  } else {
    clearCurrentProgress();
  }
}

void ConverterOutputInterpreter::interpretOrdinary(QStringView record, QStringView line) {
  const qsizetype tag = markerTagIn(line);
  const unsigned candidates = tag >= 0 ? markersWhoseWordsFollow(line, tag) : 0;
  for (std::size_t index = 0; candidates != 0 && index < markerWords.size(); ++index) {
    if ((candidates & (1U << index)) == 0) {
      continue;
    }
    const StepMarker &marker = stepMarkers()[index];
    const QRegularExpressionMatch match = marker.pattern.match(line);
    if (match.hasMatch()) {
      clearCurrentProgress();
      const auto module = moduleSteps().constFind(match.captured(1));
      if (marker.step) {
        setCurrentStep(*marker.step);
      } else if (module != moduleSteps().cend()) {
        setCurrentStep(*module);
      } else {
        noteUnnamedWork();
      }
      logRecord(line);
      return;
    }
  }
  if (isArgumentErrorRecord(record, line)) {
    m_writeDiagnostic(line);
    return;
  }
  clearCurrentProgress();
  logRecord(line);
}

void ConverterOutputInterpreter::logRecord(QStringView line) {
  const auto [message, level] = Logger::classifiedView(line);
  m_writeLog(message, level);
}

// The parser's complaints go to standard output, not the log. Its usage text
// spans several lines, the later ones indented.
bool ConverterOutputInterpreter::isArgumentErrorRecord(QStringView record, QStringView line) {
  if (startsWithLatin1(line, usagePrefix)) {
    m_inUsage = true;
    return true;
  }
  if (m_inUsage && startsIndented(record) && !line.isEmpty()) {
    return true;
  }
  m_inUsage = false;
  return startsWithLatin1(line, unrecognizedArgumentsPrefix);
}

void ConverterOutputInterpreter::noteErrorCandidate(QStringView record, QStringView line) {
  if (startsWithLatin1(line, QLatin1StringView("ERROR:"))) {
    const QString message = Logger::classify(line.toString()).text;
    m_lastError = message.trimmed().isEmpty() ? line.toString() : message.trimmed();
  } else if (startsWithLatin1(line, argumentErrorPrefix)) {
    m_lastError = line.toString();
  } else if (startsWithLatin1(line, tracebackStart)) {
    m_inTraceback = true;
  } else if (m_inTraceback && !line.isEmpty() && !startsIndented(record)) {
    // The exception line ends a traceback.
    m_lastError = line.toString();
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
    m_listener.currentStepChanged();
  }
}

void ConverterOutputInterpreter::noteUnnamedWork() {
  if (!m_unnamedWorkStarted) {
    m_unnamedWorkStarted = true;
    m_listener.unnamedWorkStarted();
  }
}

const std::optional<Converter::StepProgress> &ConverterOutputInterpreter::currentProgress() const {
  keepProgressTexts();
  return m_currentProgress;
}

std::optional<ConverterOutputInterpreter::ProgressView>
ConverterOutputInterpreter::currentProgressView() const {
  if (!m_currentProgress) {
    return std::nullopt;
  }
  if (m_progressTextsInFeed) {
    return ProgressView{m_progressTextsInFeed->step, m_progressTextsInFeed->etaString,
                        m_currentProgress->percentage};
  }
  return ProgressView{m_currentProgress->step, m_currentProgress->etaString,
                      m_currentProgress->percentage};
}

// The progress's texts outlive the text they were read from.
void ConverterOutputInterpreter::keepProgressTexts() const {
  if (m_progressTextsInFeed) {
    replaceText(m_currentProgress->step, m_progressTextsInFeed->step);
    replaceText(m_currentProgress->etaString, m_progressTextsInFeed->etaString);
    m_progressTextsInFeed.reset();
  }
}

// Reuses the texts of the progress it replaces, or of the last one cleared. Texts
// read from the text being fed are kept as views until the feed ends: in a
// flood the next record clears the progress first, and they are never copied.
void ConverterOutputInterpreter::setCurrentProgress(QStringView step, QStringView etaString,
                                                    float percentage) {
  const std::optional<ProgressView> current = currentProgressView();
  if (current && current->step == step && current->etaString == etaString &&
      current->percentage == percentage) {
    return;
  }
  if (!m_currentProgress) {
    m_currentProgress = std::move(m_spareProgress);
  }
  if (liesWithin(step, m_fedText) && liesWithin(etaString, m_fedText)) {
    m_progressTextsInFeed = ProgressTexts{step, etaString};
  } else {
    m_progressTextsInFeed.reset();
    replaceText(m_currentProgress->step, step);
    replaceText(m_currentProgress->etaString, etaString);
  }
  m_currentProgress->percentage = percentage;
  m_listener.currentProgressChanged();
}

void ConverterOutputInterpreter::clearCurrentProgress() {
  if (m_currentProgress) {
    m_progressTextsInFeed.reset();
    m_spareProgress = *std::move(m_currentProgress);
    m_currentProgress.reset();
    m_listener.currentProgressChanged();
  }
}
