#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a scrolled form moves so the control that took keyboard focus is seen.
class FocusScrolling : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  // The scroll offset that shows the span [top, bottom] (content coordinates)
  // with `margin` around it in a viewport of `viewport` at `offset`, moving as
  // little as it can: unchanged when the span is seen already, its top edge
  // first when it is taller than the viewport, never past either end.
  Q_INVOKABLE static double offsetShowing(double offset, double viewport, double contentSize,
                                          double top, double bottom, double margin);
};
