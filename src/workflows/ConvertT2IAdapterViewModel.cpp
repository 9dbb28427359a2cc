/*
 * Gives the T2I-Adapter conversion its own identifier and compression keys and builds its
 * converter run. It derives straight from ConversionWorkflow, so there is no origin to choose and
 * the shared choices are all that buildProcess fills in.
 */
#include "ConvertT2IAdapterViewModel.h"

#include "engine/ConverterCommand.h"
#include "engine/ConverterProcess.h"

ConvertT2IAdapterViewModel::ConvertT2IAdapterViewModel(QObject *parent)
    : ConvertT2IAdapterViewModel(nullptr, parent) {}

ConvertT2IAdapterViewModel::ConvertT2IAdapterViewModel(WorkflowServices &services, QObject *parent)
    : ConvertT2IAdapterViewModel(&services, parent) {}

ConvertT2IAdapterViewModel::ConvertT2IAdapterViewModel(WorkflowServices *services, QObject *parent)
    : ConversionWorkflow(
          {QStringLiteral("adapter_huggingface_identifier"), QStringLiteral("adapter_compression")},
          services, parent) {}

std::unique_ptr<ConverterProcess> ConvertT2IAdapterViewModel::buildProcess() const {
  AdapterChoices choices;
  fillSharedChoices(choices);
  return runOf(adapterCommand(choices, compressionSupported()));
}
