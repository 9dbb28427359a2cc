import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// One section of a conversion form: an optional header over its controls, all
// on the form grid's left edge and as wide as the form. Children follow the header.
ColumnLayout {
    id: section

    property string title

    spacing: Theme.spacing
    Layout.fillWidth: true

    Label {
        objectName: section.objectName + "_header"
        text: section.title
        visible: section.title !== ""
        color: section.enabled ? Theme.heading : section.palette.disabled.windowText
        font.bold: true
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
}
