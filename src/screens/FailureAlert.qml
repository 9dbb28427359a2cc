import QtQuick
import QtQuick.Controls
import Brevanto
import Brevanto.Backend

// A run that failed: the cause, the converter's own words and the way to its log.
AlertDialog {
    required property ConversionWorkflow workflow

    // "Show Log": the shell selects the Log panel.
    signal showLogRequested()

    objectName: "failureDialog"
    title: qsTr("Conversion failed")
    message: workflow.failureMessage
    messageName: "failureMessage"
    // The converter's own words, whole, for a search or a bug report.
    detail: workflow.failureDetail
    detailName: "failureDetail"
    shown: workflow.showFailure
    onDismissed: workflow.showFailure = false

    Button {
        objectName: "showLogButton"
        text: qsTr("Show Log")
        onClicked: { workflow.showFailure = false; showLogRequested() }
    }
    Button {
        objectName: "failureLogFileButton"
        text: qsTr("Open Log File")
        // Asked again each time the alert shows: every run has its own file.
        visible: workflow.showFailure && RunReporter.hasLogFile(workflow)
        onClicked: RunReporter.openLogFile(workflow)
    }
    Button {
        objectName: "failureOkButton"
        text: qsTr("OK")
        highlighted: true
        onClicked: workflow.showFailure = false
    }
}
