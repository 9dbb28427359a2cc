#pragma once

#include <algorithm>
#include <optional>

// The bound rules the decimal and integer fields share; an absent bound does not apply.
namespace NumericBounds {

// The upper bound is tested first, so it wins when the bounds cross.
template <typename Number>
Number clamped(Number number, const std::optional<Number> &minValue,
               const std::optional<Number> &maxValue) {
  if (maxValue && number > *maxValue) {
    return *maxValue;
  }
  if (minValue && number < *minValue) {
    return *minValue;
  }
  return number;
}

template <typename Number> Number atMost(Number number, const std::optional<Number> &maxValue) {
  return maxValue ? std::min(number, *maxValue) : number;
}

template <typename Number> Number atLeast(Number number, const std::optional<Number> &minValue) {
  return minValue ? std::max(number, *minValue) : number;
}

} // namespace NumericBounds
