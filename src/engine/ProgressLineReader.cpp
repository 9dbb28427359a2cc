#include "engine/ProgressLineReader.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The scan below knows neither the rare line breaks, at which "." stops, nor
// digits beyond the basic plane; a line holding either is left to the pattern.
// Every character is tested without a branch, so the compiler tests several at
// once: this test was most of the scan's cost.
bool needsThePattern(QStringView line) {
  // Sixteen bits wide like the characters, so no lane is widened.
  char16_t found = 0;
  for (const QChar character : line) {
    const char16_t code = character.unicode();
    found |= char16_t(char16_t(code - u'\n') <= u'\r' - u'\n') | char16_t(code == 0x85) |
             char16_t((code & 0xFFFE) == 0x2028) | char16_t((code & 0xF800) == 0xD800);
  }
  return found != 0;
}

// Qt 6.4 looks for the last of one character with its general substring
// search; a search from the end finds the bar's last "|", near the end, sooner.
qsizetype lastBarIn(QStringView line) {
  const auto bar = std::find(line.crbegin(), line.crend(), u'|');
  return bar == line.crend() ? -1 : qsizetype(line.crend() - bar) - 1;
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
  const qsizetype lastBar = lastBarIn(line);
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
