/*
 * Listens to the window's afterAnimating until it fires once; m_told then keeps later windows from
 * being connected.
 */
#include "controls/FrameStartedOnce.h"

void FrameStartedOnce::setTargetWindow(QQuickWindow *window) {
  if (m_window == window) {
    return;
  }
  disconnect(m_frames);
  m_window = window;
  if (m_window && !m_told) {
    m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &FrameStartedOnce::tell);
  }
  emit targetWindowChanged();
}

void FrameStartedOnce::tell() {
  // Unhooked at once, so further frames cannot queue another started().
  disconnect(m_frames);
  m_told = true;
  QMetaObject::invokeMethod(this, &FrameStartedOnce::started, Qt::QueuedConnection);
}
