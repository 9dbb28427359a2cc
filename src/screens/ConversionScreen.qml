import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The frame every conversion screen shares: its header with the conversion
// toolbar, the form or (while a run is in progress) the list of its steps,
// and the error, failure and success alerts.
Page {
    id: screen

    // "Show Log" in the failure alert: the shell selects the Log panel.
    signal showLogRequested()

    property ConversionWorkflow model
    property string successMessage
    // The screen's form; shown whenever no conversion runs.
    property Component form
    readonly property bool running: !!model.process

    header: ScreenHeader {
        title: screen.title
        ConversionToolbar { workflow: screen.model }
    }

    Loader {
        id: content
        objectName: "screenContent"
        anchors.fill: parent
        sourceComponent: screen.running ? runComponent : screen.form
    }

    Component {
        id: runComponent
        Item {
            // Loaded by file name: its progress rings bring in the Shapes
            // module, which then loads with the first run, not at start-up.
            // As wide as a form, so step texts take the room there is and the
            // list stays put while they change.
            Loader {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.formMargin, Theme.formMaxWidth)
                source: "RunProgressList.qml"
                onLoaded: {
                    item.objectName = "runProgressList"
                    item.process = Qt.binding(() => screen.model.process)
                }
            }
        }
    }

    // Quitting while a conversion of this screen runs ends that conversion.
    Connections {
        target: Qt.application
        function onAboutToQuit() { screen.model.stop() }
    }

    // The alerts are built when first needed; most sessions show neither.
    LazyLoader {
        objectName: "errorDialogLoader"
        wanted: screen.model.showError
        sourceComponent: AlertDialog {
            objectName: "errorDialog"
            title: qsTr("Error")
            message: screen.model.error
            messageName: "errorMessage"
            shown: screen.model.showError
            onDismissed: screen.model.showError = false

            Button {
                objectName: "installXcodeButton"
                text: qsTr("Install Xcode")
                visible: screen.model.isCoreMLError && PlatformWording.offersXcodeHelp
                onClicked: { Desktop.openXcodeDownloadPage(); screen.model.showError = false }
            }
            Button {
                objectName: "launchTerminalButton"
                text: qsTr("Launch Terminal")
                visible: screen.model.isCoreMLError && PlatformWording.offersXcodeHelp
                onClicked: { Desktop.launchTerminal(); screen.model.showError = false }
            }
            Button {
                objectName: "errorOkButton"
                text: qsTr("OK")
                highlighted: true
                onClicked: screen.model.showError = false
            }
        }
    }

    LazyLoader {
        objectName: "failureDialogLoader"
        wanted: screen.model.showFailure
        sourceComponent: AlertDialog {
            objectName: "failureDialog"
            title: qsTr("Conversion failed")
            message: screen.model.failureMessage
            messageName: "failureMessage"
            // The converter's own words, whole, for a search or a bug report.
            detail: screen.model.failureDetail
            detailName: "failureDetail"
            shown: screen.model.showFailure
            onDismissed: screen.model.showFailure = false

            Button {
                objectName: "showLogButton"
                text: qsTr("Show Log")
                onClicked: { screen.model.showFailure = false; screen.showLogRequested() }
            }
            Button {
                objectName: "failureLogFileButton"
                text: qsTr("Open Log File")
                // Asked again each time the alert shows: every run has its own file.
                visible: screen.model.showFailure && RunReporter.hasLogFile(screen.model)
                onClicked: RunReporter.openLogFile(screen.model)
            }
            Button {
                objectName: "failureOkButton"
                text: qsTr("OK")
                highlighted: true
                onClicked: screen.model.showFailure = false
            }
        }
    }

    LazyLoader {
        objectName: "successDialogLoader"
        wanted: screen.model.showSuccess
        sourceComponent: AlertDialog {
            objectName: "successDialog"
            title: qsTr("Success")
            message: screen.successMessage
            messageName: "successMessage"
            shown: screen.model.showSuccess
            onDismissed: screen.model.showSuccess = false

            Button {
                objectName: "revealButton"
                text: PlatformWording.revealInFileManagerText
                visible: screen.model.outputLocation.toString() !== ""
                onClicked: { Desktop.revealInFileManager(screen.model.convertedModelLocation); screen.model.showSuccess = false }
            }
            Button {
                objectName: "successLogFileButton"
                text: qsTr("Open Log File")
                visible: screen.model.showSuccess && RunReporter.hasLogFile(screen.model)
                onClicked: RunReporter.openLogFile(screen.model)
            }
            Button {
                objectName: "successOkButton"
                text: qsTr("OK")
                highlighted: true
                onClicked: screen.model.showSuccess = false
            }
        }
    }
}
