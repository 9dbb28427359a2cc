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

    // The fields are built only while a custom size is chosen.
    Loader {
        objectName: "customSizeFields"
        active: section.workflow.outputSize === Options.OutputSize.custom
        visible: active
        Layout.fillWidth: true
        // The loader sizes the row: it passes on how wide the row may grow.
        Layout.maximumWidth: item ? item.Layout.maximumWidth : Number.POSITIVE_INFINITY
        sourceComponent: ReflowRow {
            // QML 6.4 takes no literal for a 64-bit property behind two aliases; a binding works.
            LabeledIntegerField {
                objectName: "customWidthField"
                label: qsTr("Width")
                value: section.workflow.customWidth
                step: Number(64)
                minValue: section.workflow.minimumCustomSize
                onValueModified: newValue => section.workflow.customWidth = newValue
            }
            LabeledIntegerField {
                objectName: "customHeightField"
                label: qsTr("Height")
                value: section.workflow.customHeight
                step: Number(64)
                minValue: section.workflow.minimumCustomSize
                onValueModified: newValue => section.workflow.customHeight = newValue
            }
        }
    }

    WarningLabel {
        objectName: "outputSizeWarning"
        visible: !section.workflow.usesCpuAndGPU
    }
}
