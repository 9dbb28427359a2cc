import QtQuick
import QtQuick.Controls

// "Copied!" centred under the item it is given as `parent`, while `shown`.
Popup {
    property bool shown: false

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height : 0
    padding: 8
    visible: shown
    closePolicy: Popup.NoAutoClose
    contentItem: Label { text: qsTr("Copied!") }
}
