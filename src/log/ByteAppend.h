#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// Appends with geometric growth. Qt 6.4's QByteArray grows by exactly what an
// append needs, so a buffer filled line by line was copied once per line.
inline void appendGrowing(QByteArray &buffer, QByteArrayView bytes) {
  const qsizetype needed = buffer.size() + bytes.size();
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.append(bytes);
}

namespace ByteAppendDetail {

using Units = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(8)));
constexpr qsizetype blockSize = sizeof(Units) / sizeof(char16_t);

// How many of the eight characters at `data` are ASCII before the first that is not.
inline qsizetype asciiPrefixLength(const char16_t *data) {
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
      // The whole block is narrowed; what follows its ASCII start is written over.
      Units units;
      std::memcpy(&units, data + at, sizeof units);
      const Bytes narrow = __builtin_convertvector(units, Bytes);
      std::memcpy(out + written, &narrow, sizeof narrow);
      const qsizetype ascii = asciiPrefixLength(data + at);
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
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  const qsizetype start = buffer.size();
  const qsizetype needed = start + encoder.requiredSpace(text.size()) + after.size();
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.resize(needed);
  char *end = buffer.data() + start;
  const qsizetype written = ByteAppendDetail::encodeUtf8(text, end);
  end = written >= 0 ? end + written : encoder.appendToBuffer(end, text);
  if (!after.isEmpty()) {
    std::memcpy(end, after.data(), std::size_t(after.size()));
  }
  buffer.resize(end + after.size() - buffer.constData());
}
