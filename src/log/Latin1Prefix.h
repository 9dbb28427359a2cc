#pragma once

#include <QLatin1StringView>
#include <QStringView>

// Whether the text starts with the prefix, case-sensitively, as
// QStringView::startsWith compares them. Inline: every record of a flood is
// tested against several prefixes, and Qt 6.4's out-of-line general comparison
// cost more than the few characters it usually looks at before a mismatch.
inline bool startsWithLatin1(QStringView text, QLatin1StringView prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  const char16_t *const characters = text.utf16();
  for (qsizetype index = 0; index < prefix.size(); ++index) {
    if (characters[index] != char16_t(uchar(prefix.data()[index]))) {
      return false;
    }
  }
  return true;
}
