import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto.Backend

// Shown once when settings cannot be saved; the application goes on with the
// values in memory.
Frame {
    objectName: "storageProblemBanner"
    RowLayout {
        anchors.fill: parent
        Label {
            objectName: "storageProblemText"
            Layout.fillWidth: true
            text: SettingsStore.storageProblem
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "dismissStorageProblemButton"
            text: qsTr("Dismiss")
            onClicked: SettingsStore.dismissStorageProblem()
        }
    }
}
