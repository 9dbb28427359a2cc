import QtQuick
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// Destination and start while idle; only stop while a conversion runs.
RowLayout {
    id: toolbar

    property ConversionWorkflow workflow
    readonly property bool running: !!workflow.process
    property bool copied: false

    spacing: 6
    Layout.fillWidth: true

    // A number still being typed is committed (and brought within its field's
    // bounds) before the run is built from it: taking the focus commits it.
    function startConversion() {
        startButton.forceActiveFocus()
        toolbar.workflow.start()
    }

    DestinationToolbarButton {
        visible: !toolbar.running
        Layout.fillWidth: true
        Layout.minimumWidth: minimumWidth
        Layout.maximumWidth: implicitWidth
        outputLocation: toolbar.workflow.outputLocation
        onChooseRequested: toolbar.workflow.showOutputPicker = true
    }

    IconButton {
        id: startButton
        objectName: "startButton"
        visible: !toolbar.running
        enabled: toolbar.workflow.isReady
        symbol: "play.fill"
        toolTip: qsTr("Start conversion")
        onClicked: toolbar.startConversion()
    }

    IconButton {
        id: copyCommandButton
        objectName: "copyCommandButton"
        visible: !toolbar.running
        enabled: toolbar.workflow.isReady
        symbol: "terminal"
        toolTip: qsTr("Copy Command")
        onClicked: { Desktop.copyText(toolbar.workflow.commandLine()); toolbar.copied = true; copiedReset.start() }

        // Built the first time a command is copied.
        LazyLoader {
            id: commandCopiedPopup
            wanted: toolbar.copied
            file: "CopiedPopup.qml"
            properties: ({ objectName: "commandCopiedPopup", parent: copyCommandButton })
        }
        Binding {
            target: commandCopiedPopup.item
            when: !!commandCopiedPopup.item
            property: "shown"
            value: toolbar.copied
        }
    }

    // At a run's end the stop button hides: the focus it held (or will get back
    // from an alert) goes to the start button that takes its place.
    onRunningChanged: if (!running && stopButton.focus) startButton.focus = true

    IconButton {
        id: stopButton
        objectName: "stopButton"
        visible: toolbar.running
        // Its image is read the first time it shows, not with the idle window.
        symbol: visible ? "stop.fill" : ""
        toolTip: qsTr("Stop conversion")
        onClicked: toolbar.workflow.stop()
    }

    // As the identifier's copy: a copy within the second does not extend it.
    Timer {
        id: copiedReset
        interval: 1000
        onTriggered: toolbar.copied = false
    }

    // Ctrl is Command on macOS.
    Shortcut {
        objectName: "startShortcut"
        sequence: "Ctrl+G"
        enabled: startButton.visible && startButton.enabled
        onActivated: toolbar.startConversion()
    }
    Shortcut {
        objectName: "stopShortcut"
        sequence: "Ctrl+."
        enabled: stopButton.visible
        onActivated: toolbar.workflow.stop()
    }

    // Choosing a folder does not start the conversion; the user presses start again.
    // The chooser is made the first time it is asked for; named by file, its
    // types load then too.
    LazyLoader {
        id: outputChooser
        wanted: toolbar.workflow.showOutputPicker
        // Its dialog shows in the window's overlay; the chooser takes no room in the row.
        visible: false
        file: "FileChooser.qml"
        properties: ({
            dialogName: "outputFolderDialog",
            forFolder: true,
            title: qsTr("Select destination"),
            location: Qt.binding(() => toolbar.workflow.outputLocation),
            open: Qt.binding(() => toolbar.workflow.showOutputPicker)
        })
    }
    Connections {
        target: outputChooser.item
        function onChosen(location) { if (FileImport.succeeded(location) && toolbar.workflow.acceptsLocation(location)) toolbar.workflow.outputLocation = location }
        function onClosed() { toolbar.workflow.showOutputPicker = false }
    }
}
