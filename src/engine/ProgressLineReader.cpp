#include "engine/ProgressLineReader.h"

#include "engine/CharacterSearch.h"

#include <QRegularExpression>
#include <array>
#include <bit>
#include <cstdint>

namespace {

// The scan below knows neither the rare line breaks, at which "." stops, nor
// digits beyond the basic plane; a line holding either is left to the pattern.
bool needsThePattern(char16_t code) {
  return code == u'\n' || code == u'\r' || isRareCharacter(code);
}

// The same test for the whole line, eight characters at a time in the
// compiler's vector types, and without a branch: this test was most of the scan's cost.
bool needsThePattern(QStringView line) {
  using Lanes = CharacterLanes;
  const char16_t *const data = line.utf16();
  const qsizetype size = line.size();
  Lanes found{};
  qsizetype at = 0;
  for (; at + charactersPerLanes <= size; at += charactersPerLanes) {
    const Lanes code = loadLanes(data + at);
    found |= Lanes((code - u'\n') <= u'\r' - u'\n') | Lanes(code == 0x85) |
             Lanes((code & 0xFFFE) == 0x2028) | Lanes((code & 0xF800) == 0xD800);
  }
  const std::array<std::uint64_t, 2> halves = laneBits(found);
  bool any = (halves[0] | halves[1]) != 0;
  for (; at < size; ++at) {
    any = any || needsThePattern(data[at]);
  }
  return any;
}

// Qt 6.4 looks for the last of one character with its general substring
// search; a search from the end finds the bar's last "|", near the end, sooner.
// Sixteen characters are compared at once; a hit is placed from the comparison's bits.
qsizetype lastBarIn(QStringView line) {
  constexpr qsizetype width = 2 * charactersPerLanes;
  const char16_t *const data = line.utf16();
  qsizetype end = line.size();
  for (; end >= width; end -= width) {
    const unsigned hits = hitBits<u'|'>(data + end - width);
    if (hits != 0) {
      return end - width + (31 - std::countl_zero(hits));
    }
  }
  while (end > 0 && data[end - 1] != u'|') {
    --end;
  }
  return end - 1;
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
  return needsThePattern(line) ? readWithPattern(line) : readPlainProgressLine(line);
}

std::optional<ProgressReading> readPlainProgressLine(QStringView line) {
  const qsizetype lastBar = lastBarIn(line);
  if (lastBar < 0) {
    return std::nullopt;
  }
  for (qsizetype colon = indexOfAny<u':'>(line, 0); colon < lastBar;
       colon = indexOfAny<u':'>(line, colon + 1)) {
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
