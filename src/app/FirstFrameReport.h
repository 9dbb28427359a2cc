#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>

// Start-up measurement only: print "first-frame <renderer>" once the window has
// drawn its first frame, then quit. The application and the
// benchmark's floor window share it, so both are measured at the same moment,
// and the benchmark can give the floor the renderer the application chose.
//
// The line is printed on the render thread the moment the frame is swapped.
// Qt starts a second frame straight after the first, and the GUI thread waits in
// that frame's sync before it can see the first swap, so a GUI-side stamp would
// add the second frame's cost to the first.
inline const char *graphicsApiName(QSGRendererInterface::GraphicsApi api) {
  switch (api) {
  case QSGRendererInterface::Software:
    return "software";
  case QSGRendererInterface::OpenGL:
    return "opengl";
  case QSGRendererInterface::Vulkan:
    return "vulkan";
  case QSGRendererInterface::Metal:
    return "metal";
  case QSGRendererInterface::Direct3D11:
    return "d3d11";
  default:
    return "other";
  }
}

inline void quitAfterFirstFrame(QQuickWindow *window) {
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [window] {
        std::printf("first-frame %s\n",
                    graphicsApiName(window->rendererInterface()->graphicsApi()));
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}
