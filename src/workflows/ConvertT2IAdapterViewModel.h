#pragma once

#include "ConversionWorkflow.h"

// The workflow behind the T2I-Adapter conversion screen. An adapter always
// comes from a Hugging Face identifier.
class ConvertT2IAdapterViewModel : public ConversionWorkflow {
  Q_OBJECT
  QML_ELEMENT

public:
  QString conversionKind() const override { return QStringLiteral("T2IAdapter"); }
  explicit ConvertT2IAdapterViewModel(QObject *parent = nullptr);

  // An identifier of spaces counts as filled.
  bool isReady() const override { return !huggingfaceIdentifier().isEmpty(); }
  std::unique_ptr<ConverterProcess> buildProcess() const override;
};
