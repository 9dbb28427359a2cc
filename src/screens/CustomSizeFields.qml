import QtQuick
import Brevanto
import Brevanto.Backend

// The width and height of a custom output size, side by side where they fit.
ReflowRow {
    id: fields

    required property ConversionWorkflow workflow

    // QML 6.4 takes no literal for a 64-bit property behind two aliases; a binding works.
    LabeledIntegerField {
        objectName: "customWidthField"
        label: qsTr("Width")
        value: fields.workflow.customWidth
        step: Number(64)
        minValue: fields.workflow.minimumCustomSize
        onValueModified: newValue => fields.workflow.customWidth = newValue
    }
    LabeledIntegerField {
        objectName: "customHeightField"
        label: qsTr("Height")
        value: fields.workflow.customHeight
        step: Number(64)
        minValue: fields.workflow.minimumCustomSize
        onValueModified: newValue => fields.workflow.customHeight = newValue
    }
}
