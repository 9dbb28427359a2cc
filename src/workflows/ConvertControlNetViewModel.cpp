/*
 * Gives the ControlNet conversion its own setting keys and turns the current settings into a
 * converter run. Both public constructors end in the private one, which hands the keys to
 * LocalOriginWorkflow; buildProcess later reads the settings back through that base.
 */
#include "ConvertControlNetViewModel.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"

// nullptr cannot bind to the WorkflowServices reference, so overload resolution picks the private
// pointer constructor.
ConvertControlNetViewModel::ConvertControlNetViewModel(QObject *parent)
    : ConvertControlNetViewModel(nullptr, parent) {}

ConvertControlNetViewModel::ConvertControlNetViewModel(WorkflowServices &services, QObject *parent)
    : ConvertControlNetViewModel(&services, parent) {}

ConvertControlNetViewModel::ConvertControlNetViewModel(WorkflowServices *services, QObject *parent)
    : LocalOriginWorkflow({QStringLiteral("controlnet_huggingface_identifier"),
                           QStringLiteral("controlnet_compression")},
                          {QStringLiteral("controlnet_origin"),
                           QStringLiteral("controlnet_diffusers_location"),
                           QStringLiteral("controlnet_checkpoint_location")},
                          services, parent) {}

std::unique_ptr<ConverterProcess> ConvertControlNetViewModel::buildProcess() const {
  ControlNetChoices choices;
  fillSourceChoices(choices);
  return runOf(controlNetCommand(choices, compressionSupported()));
}
