import QtQuick
import QtQuick.Controls
import Brevanto
import Brevanto.Backend

// The error that stopped a run from starting, as a conversion screen shows it.
AlertDialog {
    required property ConversionWorkflow workflow

    objectName: "errorDialog"
    title: qsTr("Error")
    message: workflow.error
    messageName: "errorMessage"
    shown: workflow.showError
    onDismissed: workflow.showError = false

    Button {
        objectName: "installXcodeButton"
        text: qsTr("Install Xcode")
        visible: workflow.isCoreMLError && PlatformWording.offersXcodeHelp
        onClicked: { Desktop.openXcodeDownloadPage(); workflow.showError = false }
    }
    Button {
        objectName: "launchTerminalButton"
        text: qsTr("Launch Terminal")
        visible: workflow.isCoreMLError && PlatformWording.offersXcodeHelp
        onClicked: { Desktop.launchTerminal(); workflow.showError = false }
    }
    Button {
        objectName: "errorOkButton"
        text: qsTr("OK")
        highlighted: true
        onClicked: workflow.showError = false
    }
}
