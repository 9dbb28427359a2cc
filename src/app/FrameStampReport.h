#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>

// Benchmarks only: print "frame <ns>" (CLOCK_MONOTONIC) on standard error each
// time the engine's window swaps a frame, so a benchmark can find the longest
// gap between frames while the window has something to show. Standard error
// keeps the stamps apart from the log's copy on standard output.
inline void reportFrameStamps(QQmlApplicationEngine &engine) {
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreated, &engine, [](QObject *root, const QUrl &) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window) {
          return;
        }
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
              timespec now{};
              clock_gettime(CLOCK_MONOTONIC, &now);
              std::fprintf(stderr, "frame %lld\n",
                           static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
            },
            Qt::DirectConnection);
      });
}
