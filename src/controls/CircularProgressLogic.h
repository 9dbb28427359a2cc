#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// What CircularProgress draws for a step's completed fraction.
class CircularProgressLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  // Absent progress, exactly 0 and exactly 1 show the spinner: a step that has
  // just started or just finished has no useful fraction to draw.
  Q_INVOKABLE static bool showsSpinner(const QVariant &progress);
  // The share of the ring the arc covers: the progress limited to 0...1, so a
  // negative value leaves the track alone and anything above 1 closes the ring.
  Q_INVOKABLE static double arcFraction(const QVariant &progress);
};
