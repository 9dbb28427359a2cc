#include "engine/Utf8StreamDecoder.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/CharacterSearch.h"
#include "log/VectorBlocks.h"

namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Units = std::uint16_t __attribute__((vector_size(32)));
constexpr qsizetype blockSize = sizeof(Bytes);

bool isContinuationByte(char byte) {
  return (uchar(byte) & 0xC0) == 0x80;
}

// The length a lead byte announces, or 0 for a byte that cannot lead a
// multi-byte character.
qsizetype announcedLength(char byte) {
  const uchar lead = uchar(byte);
  if ((lead & 0xE0) == 0xC0) {
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    return 3;
  }
  if ((lead & 0xF8) == 0xF0) {
    return 4;
  }
  return 0;
}

// Widens the sixteen bytes at `data` into `out`, whole, and tells how many of
// them are ASCII before the first that is not: what follows is written over.
// No byte becomes more than one unit, so the block always fits. `breaks` gets
// a bit for each byte from a line feed to a carriage return (a vertical tab or
// form feed between them is rare: one range test finds all four), the first
// byte's lowest.
qsizetype widenBlock(const uchar *data, char16_t *out, unsigned &breaks) {
#if defined(BREVANTO_SSE2_BLOCKS)
  // One load serves the widening, the ASCII test and the line breaks; the
  // portable form below takes more steps for each.
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(block, zero));
  // Shifted so that '\n' to '\r' are the four lowest signed bytes.
  constexpr char toLowest = char(0x80 - '\n');
  constexpr char pastCarriageReturn = char(0x80 + '\r' - '\n' + 1);
  breaks = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(block, _mm_set1_epi8(toLowest)),
                                                     _mm_set1_epi8(pastCarriageReturn))));
  const unsigned high = unsigned(_mm_movemask_epi8(block));
  return high == 0 ? blockSize : qsizetype(std::countr_zero(high));
#else
  Bytes block;
  std::memcpy(&block, data, sizeof block);
  const Units wide = __builtin_convertvector(block, Units);
  std::memcpy(out, &wide, sizeof wide);
  breaks = 0;
  for (qsizetype index = 0; index < blockSize; ++index) {
    breaks |= unsigned(unsigned(data[index] - '\n') <= '\r' - '\n') << index;
  }
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), data, sizeof halves);
  constexpr std::uint64_t highBits = 0x8080808080808080ULL;
  if ((halves[0] & highBits) != 0) {
    return std::countr_zero(halves[0] & highBits) / 8;
  }
  if ((halves[1] & highBits) != 0) {
    return 8 + std::countr_zero(halves[1] & highBits) / 8;
  }
  return blockSize;
#endif
}

bool isLineBreak(char16_t unit) {
  return unit == u'\n' || unit == u'\r';
}

// A character that Qt's decoder could treat otherwise than by the code point
// alone: a byte order mark (dropped at the start of its input) or a noncharacter.
bool isLeftToQt(char32_t codePoint) {
  return codePoint == 0xFEFF || codePoint - 0xFDD0 <= 0xFDEF - 0xFDD0 ||
         (codePoint & 0xFFFE) == 0xFFFE;
}

// Whether the code point is the one the bytes of a sequence this long may
// stand for: the shortest form only, no surrogate halves, nothing beyond
// Unicode, and nothing left to Qt.
bool isPlainCharacter(char32_t codePoint, qsizetype length) {
  static constexpr std::array<char32_t, 5> least{0, 0, 0x80, 0x800, 0x10000};
  return codePoint >= least[std::size_t(length)] && (codePoint & 0xFFFFF800) != 0xD800 &&
         codePoint <= 0x10FFFF && !isLeftToQt(codePoint);
}

// The well-formed multi-byte character at `at`, and its length; none when it is
// malformed, cut short or left to Qt.
struct Character {
  char32_t codePoint = 0;
  qsizetype length = 0;
};
Character readCharacter(const uchar *data, qsizetype at, qsizetype size) {
  const uchar lead = data[at];
  const qsizetype length = announcedLength(char(lead));
  if (length == 0 || at + length > size) {
    return {};
  }
  char32_t codePoint = lead & (0x7F >> length);
  for (qsizetype next = at + 1; next < at + length; ++next) {
    if (!isContinuationByte(char(data[next]))) {
      return {};
    }
    codePoint = (codePoint << 6) | (data[next] & 0x3F);
  }
  return isPlainCharacter(codePoint, length) ? Character{codePoint, length} : Character{};
}

// Writes the character's UTF-16 units; false when Qt must decide it. `rare`
// is set when it is a rare character.
bool decodeCharacter(const uchar *data, qsizetype &at, qsizetype size, char16_t *out,
                     qsizetype &written, bool &rare) {
  // Three bytes below the surrogates (a bar's blocks), the most common, read
  // without a loop; the rest by readCharacter.
  if ((data[at] & 0xF0) == 0xE0 && at + 2 < size) {
    const uchar second = data[at + 1];
    const uchar third = data[at + 2];
    const char32_t codePoint =
        (char32_t(data[at] & 0x0F) << 12) | (char32_t(second & 0x3F) << 6) | char32_t(third & 0x3F);
    if (((second ^ 0x80) | (third ^ 0x80)) < 0x40 && codePoint - 0x800 < 0xD800 - 0x800) {
      rare = rare || isRareCharacter(codePoint);
      out[written++] = char16_t(codePoint);
      at += 3;
      return true;
    }
  }
  const Character character = readCharacter(data, at, size);
  if (character.length == 0) {
    return false;
  }
  rare = rare || isRareCharacter(character.codePoint);
  if (character.codePoint > 0xFFFF) {
    out[written++] = QChar::highSurrogate(character.codePoint);
    out[written++] = QChar::lowSurrogate(character.codePoint);
  } else {
    out[written++] = char16_t(character.codePoint);
  }
  at += character.length;
  return true;
}

// Decodes the run at `at` five characters at a time while sixteen bytes
// remain: their first fifteen are compared at once, as two words, with what
// the run's characters hold (the shared pair, then a continuation byte), and
// each character's last byte alone is read. A bar's run of blocks took about
// eighteen instructions a character one byte at a time. Stops where the run
// ends, or where fewer than sixteen bytes remain.
void decodeRunInBlocks(const uchar *data, qsizetype &at, qsizetype size, uchar lead, uchar second,
                       char16_t *out, qsizetype &written) {
  if constexpr (std::endian::native == std::endian::little) {
    // Byte by byte, the lowest first: lead, second, continuation, and so on.
    constexpr std::uint64_t maskLow = 0xFFFF'C0FF'FFC0'FFFFULL;
    constexpr std::uint64_t maskHigh = 0x00C0'FFFF'C0FF'FFC0ULL;
    const std::uint64_t bitsLow = lead * 0x0001'0000'0100'0001ULL +
                                  second * 0x0100'0001'0000'0100ULL + 0x0000'8000'0080'0000ULL;
    const std::uint64_t bitsHigh = lead * 0x0000'0001'0000'0100ULL +
                                   second * 0x0000'0100'0001'0000ULL + 0x0080'0000'8000'0080ULL;
    const auto high = char16_t(((lead & 0x0F) << 12) | ((second & 0x3F) << 6));
    constexpr qsizetype blockCharacters = 5;
    while (at + blockSize <= size) {
      std::array<std::uint64_t, 2> words{};
      std::memcpy(words.data(), data + at, sizeof words);
      const std::uint64_t differLow = (words[0] & maskLow) ^ bitsLow;
      const std::uint64_t differHigh = (words[1] & maskHigh) ^ bitsHigh;
      qsizetype matched = 3 * blockCharacters;
      if (differLow != 0) {
        matched = std::countr_zero(differLow) / 8;
      } else if (differHigh != 0) {
        matched = 8 + std::countr_zero(differHigh) / 8;
      }
      const qsizetype characters = matched / 3;
      for (qsizetype character = 0; character < characters; ++character) {
        out[written + character] = char16_t(high | (data[at + 3 * character + 2] & 0x3F));
      }
      written += characters;
      at += 3 * characters;
      if (characters < blockCharacters) {
        return;
      }
    }
  }
}

// A run of three-byte characters that share their first two bytes, such as a
// bar's blocks (E2 96 xx): the pair is checked once and each character's last
// byte alone. Leads E1 to EC only, where every continuation byte makes a
// plain character: no overlong form (E0), no surrogate (ED), none left to Qt
// (EF). False when no character at `at` starts such a run. `rare` is set
// when the run holds a line or paragraph separator (E2 80 A8 or A9).
bool decodeSharedPairRun(const uchar *data, qsizetype &at, qsizetype size, char16_t *out,
                         qsizetype &written, bool &rare) {
  const uchar lead = data[at];
  if (unsigned(lead) - 0xE1U > 0xECU - 0xE1U || at + 2 >= size ||
      !isContinuationByte(char(data[at + 1]))) {
    return false;
  }
  const uchar second = data[at + 1];
  const auto high = char16_t(((lead & 0x0F) << 12) | ((second & 0x3F) << 6));
  const qsizetype start = at;
  decodeRunInBlocks(data, at, size, lead, second, out, written);
  while (at + 2 < size && data[at] == lead && data[at + 1] == second &&
         isContinuationByte(char(data[at + 2]))) {
    out[written++] = char16_t(high | (data[at + 2] & 0x3F));
    at += 3;
  }
  // Of the pairs a run may share only E2 80 holds rare characters (U+2028 and
  // U+2029): other runs, a bar's blocks among them, are not read again.
  if (high == 0x2000) {
    for (qsizetype unit = written - (at - start) / 3; unit < written; ++unit) {
      rare = rare || isRareCharacter(out[unit]);
    }
  }
  return at != start;
}

// Decodes well-formed UTF-8 into `out` by hand, sixteen ASCII bytes at a time:
// a flood's text is almost all ASCII, which Qt's decoder took a fifth of the
// reading thread for. The number of UTF-16 units written; -1 at the first
// sequence that Qt must decide (see isPlainCharacter). `rare` is set when the
// text holds a rare character.
qsizetype decodeWellFormed(QByteArrayView bytes, char16_t *out, qsizetype *lineBreaks,
                           qsizetype &lineBreakCount, bool &rare) {
  const auto *const data = reinterpret_cast<const uchar *>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype written = 0;
  qsizetype at = 0;
  unsigned rareAscii = 0;
  while (at < size) {
    if (at + blockSize <= size) {
      unsigned breaks = 0;
      const qsizetype ascii = widenBlock(data + at, out + written, breaks);
      // Only the ASCII start counts: a line break ends it no sooner. A vertical
      // tab or form feed is noted, not kept.
      for (breaks &= (1U << ascii) - 1; breaks != 0; breaks &= breaks - 1) {
        const qsizetype offset = std::countr_zero(breaks);
        const bool lineBreak = isLineBreak(data[at + offset]);
        lineBreaks[lineBreakCount] = written + offset;
        lineBreakCount += qsizetype(lineBreak);
        rareAscii |= unsigned(!lineBreak);
      }
      at += ascii;
      written += ascii;
      if (ascii == blockSize) {
        continue;
      }
    } else if (data[at] < 0x80) {
      if (isLineBreak(data[at])) {
        lineBreaks[lineBreakCount++] = written;
      }
      rareAscii |= unsigned(isRareCharacter(data[at]));
      out[written++] = data[at++];
      continue;
    }
    while (at < size && data[at] >= 0x80) {
      if (!decodeSharedPairRun(data, at, size, out, written, rare) &&
          !decodeCharacter(data, at, size, out, written, rare)) {
        return -1;
      }
    }
  }
  rare = rare || rareAscii != 0;
  return written;
}

// How many bytes at the end of `data` begin a character that is still incomplete.
qsizetype unfinishedTailLength(QByteArrayView data) {
  qsizetype leadIndex = data.size() - 1;
  while (leadIndex >= 0 && data.size() - leadIndex <= 3 && isContinuationByte(data[leadIndex])) {
    --leadIndex;
  }
  if (leadIndex < 0) {
    return 0;
  }
  const qsizetype tail = data.size() - leadIndex;
  return announcedLength(data[leadIndex]) > tail ? tail : 0;
}

} // namespace

// Qt 6.4's stateful UTF-8 decoder drops the byte that follows an interrupted
// character, so the unfinished tail is carried here and every complete part is
// decoded on its own.
QStringView Utf8StreamDecoder::decodePiece(QByteArrayView bytes) {
  QByteArrayView data = bytes;
  if (!m_unfinishedCharacter.isEmpty()) {
    m_joined.resize(0);
    m_joined.append(m_unfinishedCharacter).append(bytes);
    data = m_joined;
  }
  const qsizetype complete = data.size() - unfinishedTailLength(data);
  m_unfinishedCharacter = data.sliced(complete).toByteArray();
  // Qt's stateless decoder drops a byte order mark at the start of every piece
  // it is given: only the stream's own first one is dropped, so that the text
  // does not depend on where the reads fall.
  const QStringDecoder::Flags flags =
      m_started ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                : QStringDecoder::Flag::Stateless;
  m_started = m_started || complete > 0;
  // A byte never becomes more than one UTF-16 unit; a buffer that only shrinks
  // in size keeps its memory, so no read faults in fresh pages.
  QStringDecoder decoder(QStringDecoder::Utf8, flags);
  m_text.resize(decoder.requiredSpace(complete));
  // Room for a break at every byte, in memory that is only touched where written.
  if (m_lineBreakRoom < complete) {
    m_lineBreakRoom = complete;
    m_lineBreaks.reset(new qsizetype[std::size_t(complete)]);
  }
  m_lineBreakCount = 0;
  m_holdsRareCharacters = false;
  const qsizetype written =
      decodeWellFormed(data.first(complete), reinterpret_cast<char16_t *>(m_text.data()),
                       m_lineBreaks.get(), m_lineBreakCount, m_holdsRareCharacters);
  if (written >= 0) {
    m_text.resize(written);
    return m_text;
  }
  // Whatever Qt makes of malformed bytes, it makes of them here as it always did.
  const QChar *end = decoder.appendToBuffer(m_text.data(), data.first(complete));
  m_text.resize(end - m_text.constData());
  // Every line break stands for a byte of its own: the room suffices.
  m_lineBreakCount = 0;
  m_holdsRareCharacters = false;
  for (qsizetype at = 0; at < m_text.size(); ++at) {
    if (isLineBreak(m_text[at].unicode())) {
      m_lineBreaks[std::size_t(m_lineBreakCount++)] = at;
    }
    m_holdsRareCharacters = m_holdsRareCharacters || isRareCharacter(m_text[at].unicode());
  }
  return m_text;
}

QString Utf8StreamDecoder::finish() {
  // The carried bytes are the beginning of one character: one replacement.
  const bool unfinished = !m_unfinishedCharacter.isEmpty();
  m_unfinishedCharacter.clear();
  return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}
