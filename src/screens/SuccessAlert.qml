import QtQuick
import QtQuick.Controls
import Brevanto
import Brevanto.Backend

// A run that succeeded: where its result is and its log file.
AlertDialog {
    required property ConversionWorkflow workflow

    objectName: "successDialog"
    title: qsTr("Success")
    messageName: "successMessage"
    shown: workflow.showSuccess
    onDismissed: workflow.showSuccess = false

    Button {
        objectName: "revealButton"
        text: PlatformWording.revealInFileManagerText
        visible: workflow.outputLocation.toString() !== ""
        onClicked: { Desktop.revealInFileManager(workflow.convertedModelLocation); workflow.showSuccess = false }
    }
    Button {
        objectName: "successLogFileButton"
        text: qsTr("Open Log File")
        visible: workflow.showSuccess && RunReporter.hasLogFile(workflow)
        onClicked: RunReporter.openLogFile(workflow)
    }
    Button {
        objectName: "successOkButton"
        text: qsTr("OK")
        highlighted: true
        onClicked: workflow.showSuccess = false
    }
}
