#pragma once

#include <QString>

// A duration in the compact form the run view and the log use: "4 s",
// "2 min 05 s", "1 h 03 min". Seconds are whole (rounded down); negative
// durations read as zero.
QString durationText(qint64 milliseconds);
