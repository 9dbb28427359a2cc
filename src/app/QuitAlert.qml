import QtQuick
import QtQuick.Controls
import Brevanto

// Asked before quitting while conversions run: accepted, they stop and the
// application quits.
Dialog {
    id: alert
    objectName: "quitAlert"

    // Its loader has no size: the alert measures and centres itself on the window.
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent.width - 40)
    title: qsTr("Quit")
    modal: true
    closePolicy: Popup.CloseOnEscape
    onOpened: stopAndQuitButton.forceActiveFocus()

    contentItem: Label {
        objectName: "quitMessage"
        text: qsTr("Stop %n running conversion(s) and quit?", "", RunReporter.runningCount)
        wrapMode: Text.Wrap
    }

    footer: DialogFooter {
        Button {
            objectName: "quitCancelButton"
            text: qsTr("Cancel")
            onClicked: alert.reject()
        }
        Button {
            id: stopAndQuitButton
            objectName: "stopAndQuitButton"
            text: qsTr("Stop and Quit")
            highlighted: true
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
            onClicked: alert.accept()
        }
    }
}
