#pragma once

#include <QStringView>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// Where the first of the characters stands at or after `from`; the text's size
// when none does. Qt 6.4 sends a search for one character through its general
// substring search, whose set-up cost more than scanning a flood's short lines.
// Sixteen characters are compared at once, in the compiler's vector types (which
// it did not use for a plain loop at every optimization level), and a hit is
// placed from the comparison's own bits.
template <char16_t... wanted> qsizetype indexOfAny(QStringView text, qsizetype from) {
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  constexpr qsizetype width = sizeof(Lanes) / sizeof(char16_t);
  const char16_t *const data = text.utf16();
  const qsizetype size = text.size();
  const auto hitsAt = [data](qsizetype at) {
    Lanes lanes;
    std::memcpy(&lanes, data + at, sizeof lanes);
    const Lanes hits = ((lanes == Lanes{} + wanted) | ...);
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &hits, sizeof halves);
    return halves;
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
