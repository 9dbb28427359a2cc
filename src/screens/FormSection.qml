import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One section of a conversion form: an optional header over its controls, at
// most 480 wide and centred in the form. Children follow the header.
ColumnLayout {
    id: section

    property string title

    spacing: 8
    Layout.fillWidth: true
    Layout.maximumWidth: 480
    Layout.alignment: Qt.AlignHCenter

    Label {
        objectName: section.objectName + "_header"
        text: section.title
        visible: section.title !== ""
        color: section.palette.placeholderText
        font.bold: true
        leftPadding: 4
        rightPadding: 4
        Layout.fillWidth: true
    }
}
