#include "engine/ProgressLineReader.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The scan below knows neither the rare line breaks, at which "." stops, nor
// digits beyond the basic plane; a line holding either is left to the pattern.
bool needsThePattern(QStringView line) {
  return std::any_of(line.begin(), line.end(), [](QChar character) {
    const char16_t code = character.unicode();
    // Almost every character of a bar is printable ASCII, ruled out first.
    if (code > u'\r' && code < 0x85) {
      return false;
    }
    return (code >= u'\n' && code <= u'\r') || code == 0x85 || code == 0x2028 || code == 0x2029 ||
           character.isSurrogate();
  });
}

std::optional<ProgressReading> readWithPattern(QStringView line) {
  // (*ANY): "." and "$" treat every line break, also a lone carriage return, as a break.
  static const QRegularExpression pattern(QStringLiteral(R"((*ANY): *?(\d*)%.*\|(.*))"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = pattern.match(line);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  return ProgressReading{match.capturedView(1), match.capturedView(2)};
}

} // namespace

std::optional<ProgressReading> readProgressLine(QStringView line) {
  if (needsThePattern(line)) {
    return readWithPattern(line);
  }
  const qsizetype lastBar = line.lastIndexOf(u'|');
  if (lastBar < 0) {
    return std::nullopt;
  }
  for (qsizetype colon = line.indexOf(u':'); colon >= 0 && colon < lastBar;
       colon = line.indexOf(u':', colon + 1)) {
    qsizetype digitsStart = colon + 1;
    while (digitsStart < line.size() && line[digitsStart] == u' ') {
      ++digitsStart;
    }
    qsizetype percent = digitsStart;
    while (percent < line.size() && line[percent].isDigit()) {
      ++percent;
    }
    // The bar must follow the percent sign.
    if (percent < lastBar && line[percent] == u'%') {
      return ProgressReading{line.sliced(digitsStart, percent - digitsStart),
                             line.sliced(lastBar + 1)};
    }
  }
  return std::nullopt;
}
