#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Says once that the window has started a frame since it was given, on a later
// turn of the event loop: work that frame does not show (or that must wait for
// the layout it settles) then follows it instead of delaying it. The window
// tells of a frame's start after the frame's polish, so acting at that moment
// would ask for another frame at once.
class FrameStartedOnce : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      QQuickWindow *targetWindow READ targetWindow WRITE setTargetWindow NOTIFY targetWindowChanged)

public:
  using QObject::QObject;

  QQuickWindow *targetWindow() const { return m_window; }
  void setTargetWindow(QQuickWindow *window);

signals:
  void targetWindowChanged();
  void started();

private:
  void tell();

  QPointer<QQuickWindow> m_window;
  QMetaObject::Connection m_frames;
  bool m_told = false;
};
