#include "ConvertControlNetViewModel.h"

#include "engine/ConverterCommand.h"

ConvertControlNetViewModel::ConvertControlNetViewModel(QObject *parent)
    : LocalOriginWorkflow({QStringLiteral("controlnet_huggingface_identifier"),
                           QStringLiteral("controlnet_compression")},
                          {QStringLiteral("controlnet_origin"),
                           QStringLiteral("controlnet_diffusers_location"),
                           QStringLiteral("controlnet_checkpoint_location")},
                          parent) {}

std::unique_ptr<ConverterProcess> ConvertControlNetViewModel::buildProcess() const {
  ControlNetChoices choices;
  choices.outputLocation = outputLocation();
  choices.origin = origin();
  choices.huggingfaceIdentifier = huggingfaceIdentifier();
  choices.diffusersLocation = diffusersLocation();
  choices.checkpointLocation = checkpointLocation();
  choices.computeUnits = computeUnits();
  choices.customWidth = customWidthArgument();
  choices.customHeight = customHeightArgument();
  choices.variableSize = variableSizeArgument();
  choices.compression = compression();
  return ConverterProcess::forControlNet(choices);
}
