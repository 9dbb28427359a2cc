import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// One LoRA to merge: remove button, file name and merge ratio.
RowLayout {
    id: row

    property string name
    property double mergeRatio: 1

    signal removeRequested()
    signal ratioModified(double newRatio)

    spacing: 8

    IconButton {
        objectName: "removeLoRAButton"
        symbol: "xmark.circle.fill"
        toolTip: qsTr("Remove")
        icon.color: row.palette.placeholderText
        onClicked: row.removeRequested()
    }
    Label {
        objectName: "loraFileName"
        text: row.name
        elide: Text.ElideMiddle
        Layout.fillWidth: true
    }
    LabeledDecimalField {
        objectName: "loraRatioField"
        label: qsTr("Ratio")
        value: row.mergeRatio
        step: 1.0
        onValueModified: newValue => row.ratioModified(newValue)
        Layout.preferredWidth: 180
        Layout.maximumWidth: 180
    }
}
