#pragma once

#include <QStringView>
#include <functional>

// Whether `part` views characters of `text`: a view kept past its call is copied
// only when it does not. The addresses of unrelated strings are compared through
// std::less_equal, whose order is total where that of `<=` is unspecified. An
// empty text holds nothing, not even an empty view at its address.
inline bool liesWithin(QStringView part, QStringView text) {
  const std::less_equal<const char16_t *> notAfter;
  return !text.isEmpty() && notAfter(text.utf16(), part.utf16()) &&
         notAfter(part.utf16() + part.size(), text.utf16() + text.size());
}
