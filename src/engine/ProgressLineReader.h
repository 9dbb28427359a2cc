#pragma once

#include <QStringView>
#include <optional>

// What a progress bar's line says: the digits before its percent sign and the
// text after its last bar, as the pattern ": *?(\d*)%.*\|(.*)" finds them.
struct ProgressReading {
  QStringView digits;
  QStringView tail;
};

// Reads a trimmed progress line the way the pattern above does on its first
// match. Scanned by hand: matching the pattern on every redraw of a bar was most
// of a flood's cost.
std::optional<ProgressReading> readProgressLine(QStringView line);

// The same for a line known to hold no line break and no character beyond the
// basic plane, which a scan of the whole line for them would only confirm: a
// flood's bars come from text whose decoding found none.
std::optional<ProgressReading> readPlainProgressLine(QStringView line);
