#pragma once

#include <QObject>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>

// Benchmarks only: print "frame <ns>" (CLOCK_MONOTONIC) on standard error each
// time the window swaps a frame, so a benchmark can find the longest
// gap between frames while the window has something to show. Standard error
// keeps the stamps apart from the log's copy on standard output.
inline void reportFrameStamps(QQuickWindow *window) {
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "frame %lld\n",
                     static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
      },
      Qt::DirectConnection);
}
