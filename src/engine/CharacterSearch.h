#pragma once

#include <QStringView>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/VectorBlocks.h"

// A line break other than a line feed or carriage return, or a character
// beyond the basic plane (its UTF-16 halves included). The progress reader's
// scan does not know them; the decoder notes them, so a bar from text without
// them is read without looking for them again.
constexpr bool isRareCharacter(char32_t code) {
  return code - u'\v' <= u'\f' - u'\v' || code == 0x85 || (code & 0x1FFFFE) == 0x2028 ||
         code - 0xD800 <= 0xDFFF - 0xD800 || code > 0xFFFF;
}

// Eight UTF-16 characters side by side in the compiler's vector types, which it
// did not use for plain loops over a flood's lines at any optimization level.
using CharacterLanes = std::uint16_t __attribute__((vector_size(16)));
constexpr qsizetype charactersPerLanes = sizeof(CharacterLanes) / sizeof(char16_t);

inline CharacterLanes loadLanes(const char16_t *at) {
  CharacterLanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

// The lanes' bits as two halves of four lanes, the first lane in the lowest bits
// of the first half: a lane's place is then counted from either end.
inline std::array<std::uint64_t, 2> laneBits(CharacterLanes lanes) {
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), &lanes, sizeof halves);
  return halves;
}

// One bit for each of the sixteen characters at `at`, the first lowest, set
// where one of the wanted stands.
template <char16_t... wanted> unsigned hitBits(const char16_t *at) {
  const auto hits = [](CharacterLanes lanes) {
    return CharacterLanes(((lanes == CharacterLanes{} + wanted) | ...));
  };
  const CharacterLanes low = hits(loadLanes(at));
  const CharacterLanes high = hits(loadLanes(at + charactersPerLanes));
#if defined(BREVANTO_SSE2_BLOCKS)
  // Packing the comparisons to bytes gives the bits in one step; read back
  // through memory, the lanes took several for each half.
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(__m128i(low), __m128i(high))));
#else
  unsigned bits = 0;
  for (qsizetype lane = 0; lane < charactersPerLanes; ++lane) {
    bits |= unsigned(low[lane] != 0) << lane;
    bits |= unsigned(high[lane] != 0) << (charactersPerLanes + lane);
  }
  return bits;
#endif
}

// Where the first of the characters stands at or after `from`; the text's size
// when none does. Qt 6.4 sends a search for one character through its general
// substring search, whose set-up cost more than scanning a flood's short lines.
// Sixteen characters are compared at once.
template <char16_t... wanted> qsizetype indexOfAny(QStringView text, qsizetype from) {
  constexpr qsizetype width = 2 * charactersPerLanes;
  const char16_t *const data = text.utf16();
  const qsizetype size = text.size();
  qsizetype at = from;
  for (; at + width <= size; at += width) {
    const unsigned hits = hitBits<wanted...>(data + at);
    if (hits != 0) {
      return at + std::countr_zero(hits);
    }
  }
  // The rest, shorter than a block, in the last block of the text when it has
  // one: what it shares with the blocks already scanned holds no hit.
  if (at < size && size - from >= width) {
    const unsigned hits = hitBits<wanted...>(data + size - width);
    return hits != 0 ? size - width + std::countr_zero(hits) : size;
  }
  for (; at < size; ++at) {
    if (((data[at] == wanted) || ...)) {
      return at;
    }
  }
  return size;
}
