#pragma once

#include "LocalOriginWorkflow.h"

// The workflow behind the ControlNet conversion screen. Its source and
// compression have keys of their own; output folder, compute units and output
// size are those of every screen.
class ConvertControlNetViewModel : public LocalOriginWorkflow {
  Q_OBJECT
  QML_ELEMENT

public:
  QString conversionKind() const override { return QStringLiteral("ControlNet"); }
  // For QML, which hands over the services offered to its engine.
  explicit ConvertControlNetViewModel(QObject *parent = nullptr);
  explicit ConvertControlNetViewModel(WorkflowServices &services, QObject *parent = nullptr);

  bool isReady() const override { return hasOriginInput(); }
  std::unique_ptr<ConverterProcess> buildProcess() const override;

private:
  ConvertControlNetViewModel(WorkflowServices *services, QObject *parent);
};
