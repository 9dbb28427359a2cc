#include "ConvertT2IAdapterViewModel.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"

ConvertT2IAdapterViewModel::ConvertT2IAdapterViewModel(QObject *parent)
    : ConversionWorkflow(
          {QStringLiteral("adapter_huggingface_identifier"), QStringLiteral("adapter_compression")},
          parent) {}

std::unique_ptr<ConverterProcess> ConvertT2IAdapterViewModel::buildProcess() const {
  AdapterChoices choices;
  fillSharedChoices(choices);
  return ConverterProcess::forAdapter(choices);
}
