#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/VectorBlocks.h"

// Appends with geometric growth. Qt 6.4's QByteArray grows by exactly what an
// append needs, so a buffer filled line by line was copied once per line.
inline void appendGrowing(QByteArray &buffer, QByteArrayView bytes) {
  const qsizetype needed = buffer.size() + bytes.size();
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.append(bytes);
}

// Appends the text and then `after` with geometric growth, copied straight into
// the room past QString::append's checks, which cost more than a short line's
// copy. The text must not lie in the buffer itself.
inline void appendGrowing(QString &buffer, QStringView text, QStringView after = {}) {
  const qsizetype added = text.size() + after.size();
  if (added == 0) {
    return;
  }
  QString::DataPointer &data = buffer.data_ptr();
  if (data.needsDetach() || data.freeSpaceAtEnd() < added) {
    buffer.reserve(std::max(buffer.size() + added, 2 * buffer.capacity()));
  }
  char16_t *end = data.data() + data.size;
  // An empty view may have no data at all, which memcpy must not be given.
  if (!text.isEmpty()) {
    std::memcpy(end, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
  }
  // What follows is a line feed or so: copied by hand, not by a call.
  char16_t *afterEnd = end + text.size();
  for (const QChar unit : after) {
    *afterEnd++ = unit.unicode();
  }
  data.size += added;
  // QString keeps room for its terminator beyond its capacity.
  data.data()[data.size] = u'\0';
}

namespace ByteAppendDetail {

using Units = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(8)));
constexpr qsizetype blockSize = sizeof(Units) / sizeof(char16_t);

// Narrows the eight characters at `data` into `out`, whole, and tells how many
// of them are ASCII before the first that is not: what follows is written over.
inline qsizetype narrowBlock(const char16_t *data, char *out) {
#if defined(BREVANTO_SSE2_BLOCKS)
  // One load, one test and one store; the portable form below takes two 64-bit
  // tests and a conversion the compiler spreads over more steps.
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
  _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
  const __m128i beyondAscii = _mm_and_si128(units, _mm_set1_epi16(qint16(0xFF80)));
  // Two bits per character, set where it is ASCII.
  const unsigned ascii =
      unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())));
  return qsizetype(std::countr_one(ascii)) / 2;
#else
  Units units;
  std::memcpy(&units, data, sizeof units);
  const Bytes narrow = __builtin_convertvector(units, Bytes);
  std::memcpy(out, &narrow, sizeof narrow);
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), data, sizeof halves);
  constexpr std::uint64_t highBits = 0xFF80FF80FF80FF80ULL;
  if ((halves[0] & highBits) != 0) {
    return std::countr_zero(halves[0] & highBits) / 16;
  }
  if ((halves[1] & highBits) != 0) {
    return 4 + std::countr_zero(halves[1] & highBits) / 16;
  }
  return blockSize;
#endif
}

// Writes the UTF-8 bytes of the character beyond ASCII at `at`; false at a
// lone surrogate half.
inline bool encodeCharacter(const char16_t *data, qsizetype &at, qsizetype size, char *out,
                            qsizetype &written) {
  const char32_t unit = data[at];
  if (unit < 0x800) {
    out[written++] = char(0xC0 | (unit >> 6));
    out[written++] = char(0x80 | (unit & 0x3F));
  } else if (!QChar::isSurrogate(unit)) {
    out[written++] = char(0xE0 | (unit >> 12));
    out[written++] = char(0x80 | ((unit >> 6) & 0x3F));
    out[written++] = char(0x80 | (unit & 0x3F));
  } else if (QChar::isHighSurrogate(unit) && at + 1 < size && QChar::isLowSurrogate(data[at + 1])) {
    const char32_t codePoint = QChar::surrogateToUcs4(char16_t(unit), data[at + 1]);
    out[written++] = char(0xF0 | (codePoint >> 18));
    out[written++] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[written++] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[written++] = char(0x80 | (codePoint & 0x3F));
    ++at;
  } else {
    return false;
  }
  ++at;
  return true;
}

// Encodes the text by hand into `out`, eight ASCII characters at a time: Qt's
// encoder was a large part of copying a flood to standard output. The bytes
// written; -1 at a lone surrogate half, which Qt's encoder is left to mark.
inline qsizetype encodeUtf8(QStringView text, char *out) {
  const char16_t *const data = text.utf16();
  const qsizetype size = text.size();
  qsizetype written = 0;
  qsizetype at = 0;
  while (at < size) {
    if (at + blockSize <= size) {
      const qsizetype ascii = narrowBlock(data + at, out + written);
      at += ascii;
      written += ascii;
      if (ascii == blockSize) {
        continue;
      }
    } else if (data[at] < 0x80) {
      out[written++] = char(data[at++]);
      continue;
    }
    while (at < size && data[at] >= 0x80) {
      if (!encodeCharacter(data, at, size, out, written)) {
        return -1;
      }
    }
  }
  return written;
}

} // namespace ByteAppendDetail

// Appends the text encoded as UTF-8, the way Qt's stateless encoder encodes it,
// without a string of its own in between, and then `after`.
inline void appendUtf8Growing(QByteArray &buffer, QStringView text, QByteArrayView after = {}) {
  const qsizetype start = buffer.size();
  // No character becomes more than three bytes per UTF-16 unit. Qt's encoder,
  // whose set-up cost more than a short line's bytes, is made only for a lone
  // surrogate half.
  const qsizetype needed = start + 3 * text.size() + after.size();
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.resize(needed);
  char *end = buffer.data() + start;
  const qsizetype written = ByteAppendDetail::encodeUtf8(text, end);
  if (written >= 0) {
    end += written;
  } else {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    buffer.resize(std::max(needed, start + encoder.requiredSpace(text.size()) + after.size()));
    end = encoder.appendToBuffer(buffer.data() + start, text);
  }
  if (!after.isEmpty()) {
    std::memcpy(end, after.data(), std::size_t(after.size()));
  }
  buffer.resize(end + after.size() - buffer.constData());
}
