#pragma once

#include <QStringView>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// Where the first of the characters stands at or after `from`; the text's size
// when none does. Qt 6.4 sends a search for one character through its general
// substring search, whose set-up cost more than scanning a flood's short lines.
// Sixteen characters are compared at once, and a hit is placed from the
// comparison's own bits.
template <char16_t... wanted> qsizetype indexOfAny(QStringView text, qsizetype from) {
  constexpr qsizetype width = charactersPerLanes;
  const char16_t *const data = text.utf16();
  const qsizetype size = text.size();
  const auto hitsAt = [data](qsizetype at) {
    const CharacterLanes lanes = loadLanes(data + at);
    const CharacterLanes hits = ((lanes == CharacterLanes{} + wanted) | ...);
    return laneBits(hits);
  };
  // The lane of the first hit; `width` when there is none.
  const auto firstHit = [](const std::array<std::uint64_t, 2> &halves) {
    if (halves[0] != 0) {
      return qsizetype(std::countr_zero(halves[0]) / 16);
    }
    return halves[1] != 0 ? qsizetype(4 + std::countr_zero(halves[1]) / 16) : width;
  };
  qsizetype at = from;
  for (; at + 2 * width <= size; at += 2 * width) {
    const std::array<std::uint64_t, 2> low = hitsAt(at);
    const std::array<std::uint64_t, 2> high = hitsAt(at + width);
    if ((low[0] | low[1] | high[0] | high[1]) != 0) {
      const qsizetype lane = firstHit(low);
      return at + (lane < width ? lane : width + firstHit(high));
    }
  }
  // The rest, shorter than two blocks, in the last two blocks of the text when
  // it has them: what they share with the blocks already scanned holds no hit.
  if (at < size && size - from >= 2 * width) {
    const std::array<std::uint64_t, 2> low = hitsAt(size - 2 * width);
    const std::array<std::uint64_t, 2> high = hitsAt(size - width);
    const qsizetype lane = firstHit(low);
    return lane < width ? size - 2 * width + lane : size - width + firstHit(high);
  }
  for (; at < size; ++at) {
    if (((data[at] == wanted) || ...)) {
      return at;
    }
  }
  return size;
}
