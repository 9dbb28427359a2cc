import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// An IntegerField with a label in front, at most 120 wide; used like
// IntegerField itself.
RowLayout {
    id: root

    // As wide as its label and field, so a row of them packs from the left.
    Layout.fillWidth: false

    property string label
    property alias value: field.value
    property alias step: field.step
    property alias minValue: field.minValue
    property alias maxValue: field.maxValue

    signal valueModified(real value)

    Label {
        text: root.label
    }
    IntegerField {
        id: field
        objectName: "numberField"
        Layout.fillWidth: true
        Layout.preferredWidth: 120
        Layout.maximumWidth: 120
        Accessible.name: root.label
        onValueModified: (value) => root.valueModified(value)
    }
}
