#include "platform/SceneGraphChoice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

void SceneGraphChoice::useSoftwareRendererWithoutGpu() {
  for (const char *choice :
       {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QSG_RHI_PREFER_SOFTWARE_RENDERER"}) {
    if (qEnvironmentVariableIsSet(choice)) {
      return;
    }
  }
  if (isSoftwareRasterizer(openGLRenderer())) {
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
  const QString name = renderer ? QString::fromLatin1(renderer) : QString();
  context.doneCurrent();
  return name;
}
