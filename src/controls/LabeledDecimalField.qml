import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// A DecimalField with a label in front; used like DecimalField itself.
RowLayout {
    id: root

    property string label
    property alias value: field.value
    property alias step: field.step
    property alias minValue: field.minValue
    property alias maxValue: field.maxValue

    signal valueModified(real value)

    Label {
        text: root.label
    }
    DecimalField {
        id: field
        objectName: "numberField"
        Layout.fillWidth: true
        Accessible.name: root.label
        onValueModified: (value) => root.valueModified(value)
    }
}
