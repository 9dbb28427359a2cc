import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The local origin of a conversion: a diffusers folder or a checkpoint file,
// chosen with a file chooser or dropped onto the row.
Control {
    id: row

    property LocalOriginWorkflow workflow
    property bool forCheckpoint: false
    readonly property bool dropping: dropArea.containsDrag
    property bool selecting: false
    readonly property string locationProperty: forCheckpoint ? "checkpointLocation" : "diffusersLocation"

    function store(url) { workflow[locationProperty] = url }

    // The first dropped URL wins; a drop that brings none is refused.
    function acceptDrop(drop) {
        if (!drop.hasUrls || drop.urls.length === 0)
            return
        if (workflow.acceptsLocation(drop.urls[0]))
            store(drop.urls[0])
        drop.accept()
    }

    // On the form's left edge; the drop outline alone reaches past it.
    horizontalPadding: 0
    verticalPadding: 2
    implicitHeight: Math.max(24, implicitContentHeight + topPadding + bottomPadding)

    background: Rectangle {
        radius: 8
        color: Qt.rgba(1, 1, 1, row.dropping ? 0.03 : 0)
        border.width: 1
        border.color: Qt.rgba(0.5, 0.5, 0.5, row.dropping ? 0.5 : 0)
    }

    contentItem: RowLayout {
        spacing: 6

        Label {
            objectName: "dropHint"
            visible: row.dropping
            text: qsTr("Drop to use as origin")
            color: row.palette.placeholderText
        }
        IconButton {
            objectName: "clearLocationButton"
            visible: !row.dropping && row.workflow.selectedLocationName !== ""
            symbol: "xmark.circle.fill"
            toolTip: qsTr("Clear")
            icon.color: row.palette.placeholderText
            onClicked: row.store("")
        }
        Label {
            objectName: "selectedLocationName"
            visible: !row.dropping && row.workflow.selectedLocationName !== ""
            text: row.workflow.selectedLocationName
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "selectLocationButton"
            text: row.forCheckpoint ? qsTr("Select checkpoint") : qsTr("Select folder")
            onClicked: row.selecting = true
        }
    }

    DropArea {
        id: dropArea
        objectName: "localSourceDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => row.acceptDrop(drop)
    }

    FileChooser {
        dialogName: row.forCheckpoint ? "checkpointFileDialog" : "sourceFolderDialog"
        forFolder: !row.forCheckpoint
        location: row.workflow[row.locationProperty]
        nameFilters: [qsTr("Checkpoint files (*.safetensors *.ckpt)")]
        open: row.selecting
        onChosen: location => { if (FileImport.succeeded(location) && row.workflow.acceptsLocation(location)) row.store(location) }
        onClosed: row.selecting = false
    }
}
