import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// One step of a running conversion: a ring while it runs, a green check once
// it is behind the running step, a grey outlined check while it is ahead.
// The running step is the current one, or the work the converter moved on to
// without announcing it (a T2I-Adapter's conversion), so no step spins on
// after its work is over.
RowLayout {
    id: row

    // The run can be dropped a moment before its rows are, hence the guards.
    property ConverterProcess process
    property int step

    readonly property int runningStep: process ? process.runningStep : -1
    readonly property bool isCurrent: step === runningStep
    readonly property bool isDone: step < runningStep
    readonly property bool hasProgress: isCurrent && !!process && process.hasProgress

    spacing: 8

    Item {
        implicitWidth: 24
        implicitHeight: 24
        Layout.alignment: Qt.AlignVCenter

        CircularProgress {
            objectName: "stepProgress"
            anchors.centerIn: parent
            visible: row.isCurrent
            progress: row.hasProgress ? row.process.progressPercentage : undefined
        }
        IconImage {
            objectName: "stepCheckmark"
            anchors.centerIn: parent
            visible: !row.isCurrent
            source: SymbolIcons.source(row.isDone ? "checkmark.circle.fill" : "checkmark.circle")
            sourceSize.width: 16
            sourceSize.height: 16
            color: row.isDone ? Theme.success : Theme.secondaryText
        }
    }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.minimumHeight: 36
        Layout.alignment: Qt.AlignVCenter

        RowLayout {
            Label {
                objectName: "stepTitle"
                text: row.process ? row.process.stepDescription(row.step) : ""
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            // How long a finished step took; the current one's time so far.
            Label {
                objectName: "stepTime"
                text: !row.process ? "" : row.isCurrent ? row.process.currentStepElapsedText
                                                        : row.process.stepDurationTexts[row.step] || ""
                color: Theme.secondaryText
            }
        }
        Label {
            objectName: "stepProgressText"
            visible: row.hasProgress
            text: row.hasProgress ? row.process.progressText : ""
            color: Theme.secondaryText
            font.pixelSize: Theme.noteFontSize
            // One line, so a changing estimate never moves the rows below.
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
