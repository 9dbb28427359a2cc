#pragma once

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

// Start-up measurement only: print "first-frame" once the engine's window has
// drawn its first frame, then quit. The application and the benchmark's floor
// window share it, so both are measured at the same moment.
inline void quitAfterFirstFrame(QQmlApplicationEngine &engine) {
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine,
                   [](QObject *root, const QUrl &) {
                     auto *window = qobject_cast<QQuickWindow *>(root);
                     if (!window) {
                       return;
                     }
                     QObject::connect(
                         window, &QQuickWindow::frameSwapped, window,
                         [] {
                           std::puts("first-frame");
                           std::fflush(stdout);
                           QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                         },
                         Qt::SingleShotConnection);
                   });
}
