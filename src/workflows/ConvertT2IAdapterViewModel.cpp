#include "ConvertT2IAdapterViewModel.h"

#include "engine/ConverterCommand.h"

ConvertT2IAdapterViewModel::ConvertT2IAdapterViewModel(QObject *parent)
    : ConversionWorkflow(
          {QStringLiteral("adapter_huggingface_identifier"), QStringLiteral("adapter_compression")},
          parent) {}

std::unique_ptr<ConverterProcess> ConvertT2IAdapterViewModel::buildProcess() const {
  AdapterChoices choices;
  choices.outputLocation = outputLocation();
  choices.huggingfaceIdentifier = huggingfaceIdentifier();
  choices.computeUnits = computeUnits();
  choices.customWidth = customWidthArgument();
  choices.customHeight = customHeightArgument();
  choices.variableSize = variableSizeArgument();
  choices.compression = compression();
  return ConverterProcess::forAdapter(choices);
}
