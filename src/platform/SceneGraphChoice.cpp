/*
 * Decides whether Qt Quick should draw with its software renderer. The checks run from cheap to
 * costly: environment variables, then on Linux the device nodes, and last a throwaway OpenGL
 * context that yields the renderer's name. The first check that settles the matter ends the
 * search.
 */
#include "platform/SceneGraphChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>

void SceneGraphChoice::useSoftwareRendererWithoutGpu() {
  for (const char *choice :
       {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QSG_RHI_PREFER_SOFTWARE_RENDERER"}) {
    // Being set is enough, even to an empty value.
    if (qEnvironmentVariableIsSet(choice)) {
      return;
    }
  }
#ifdef Q_OS_LINUX
  const bool softwareOnly = !hasGraphicsDevice(QStringLiteral("/dev"));
#else
  const bool softwareOnly = false;
#endif
  // An empty name, from a context that could not be made, matches no rasterizer and leaves Qt's
  // own choice in place.
  if (softwareOnly || isSoftwareRasterizer(openGLRenderer())) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
}

bool SceneGraphChoice::isSoftwareRasterizer(const QString &openGLRenderer) {
  // Mesa's CPU drivers: llvmpipe, softpipe and the old "Software Rasterizer" (swrast).
  for (const char *name : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
    if (openGLRenderer.contains(QLatin1String(name), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

bool SceneGraphChoice::hasGraphicsDevice(const QString &deviceFolder) {
  // DRM nodes (Mesa and most drivers), the NVIDIA driver's control node and the
  // GPU of a Windows host under WSL; a node the user may not open does not count.
  const QDir folder(deviceFolder);
  // Device nodes are not regular files, so QDir::System is needed to list them; without a dri
  // folder the list is empty.
  QFileInfoList nodes = QDir(folder.filePath(QStringLiteral("dri")))
                            .entryInfoList({QStringLiteral("card*"), QStringLiteral("renderD*")},
                                           QDir::Files | QDir::System);
  nodes << QFileInfo(folder.filePath(QStringLiteral("nvidiactl")))
        << QFileInfo(folder.filePath(QStringLiteral("dxg")));
  return std::any_of(nodes.cbegin(), nodes.cend(), [](const QFileInfo &node) {
    return node.exists() && node.isReadable() && node.isWritable();
  });
}

QString SceneGraphChoice::openGLRenderer() {
  QOpenGLContext context;
  if (!context.create()) {
    return {};
  }
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) {
    return {};
  }
  const auto *renderer =
      reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
  // The string belongs to the OpenGL implementation, so it is copied while the context is still
  // current.
  const QString name = renderer ? QString::fromLatin1(renderer) : QString();
  context.doneCurrent();
  return name;
}
