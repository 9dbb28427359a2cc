#pragma once

#include "ConversionWorkflow.h"

// The workflow behind the T2I-Adapter conversion screen. An adapter always
// comes from a Hugging Face identifier.
class ConvertT2IAdapterViewModel : public ConversionWorkflow {
  Q_OBJECT
  QML_ELEMENT

public:
  QString conversionKind() const override { return QStringLiteral("T2IAdapter"); }
  // For QML, which hands over the services offered to its engine.
  explicit ConvertT2IAdapterViewModel(QObject *parent = nullptr);
  explicit ConvertT2IAdapterViewModel(WorkflowServices &services, QObject *parent = nullptr);

  // An identifier of spaces counts as filled.
  bool isReady() const override { return !huggingfaceIdentifier().isEmpty(); }
  std::unique_ptr<ConverterProcess> buildProcess() const override;

private:
  ConvertT2IAdapterViewModel(WorkflowServices *services, QObject *parent);
};
