import QtQuick
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The image sizes the converted model accepts; only the CPU and GPU compute
// units can choose them.
FormSection {
    id: section

    property ConversionWorkflow workflow

    objectName: "outputSizeSection"
    enabled: section.workflow.usesCpuAndGPU

    SegmentedPicker {
        objectName: "outputSizePicker"
        Accessible.name: section.title
        model: OptionChoices.outputSizes()
        currentValue: section.workflow.outputSize
        onActivated: value => section.workflow.outputSize = value
    }

    // The fields are built only while a custom size is chosen; named by file,
    // their types load then too.
    Loader {
        objectName: "customSizeFields"
        active: section.workflow.outputSize === Options.OutputSize.custom
        visible: active
        Layout.fillWidth: true
        // The loader sizes the row: it passes on how wide the row may grow.
        Layout.maximumWidth: item ? item.Layout.maximumWidth : Number.POSITIVE_INFINITY
        Component.onCompleted: setSource(Qt.resolvedUrl("CustomSizeFields.qml"), { workflow: section.workflow })
    }

    WarningLabel {
        objectName: "outputSizeWarning"
        visible: !section.workflow.usesCpuAndGPU
    }
}
