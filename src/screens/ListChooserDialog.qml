import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// The file or folder chooser FileChooser shows where the desktop offers none
// of its own: the entries of one folder by name, folders first, and nothing
// else about them. A folder chooser chooses the entry picked, or the folder
// shown while none is, so an empty folder can be chosen too.
//   Keys: arrows pick, Enter opens a folder (or chooses a file), Backspace goes up.
Dialog {
    id: chooser

    property bool forFolder: false
    // The folder listed.
    property url currentFolder
    // File choosers only: "Name (*.ext *.ext2)" entries, the first one applied.
    property var nameFilters: []

    // What Open hands over: the file picked, or the folder picked or shown.
    readonly property url selectedFile: !forFolder && pickedIndex >= 0 && !pickedIsFolder ? pickedUrl : ""
    readonly property url selectedFolder: !forFolder ? "" : pickedIndex >= 0 ? pickedUrl : currentFolder

    // The entry picked, kept by its location, so a new listing of the same
    // folder keeps it. Not in the listing, it picks nothing.
    property url pickedUrl
    property int pickedIndex: -1
    readonly property bool pickedIsFolder: pickedIndex >= 0 && entries.isFolderAt(pickedIndex)
    onPickedUrlChanged: findPicked()
    function findPicked() {
        pickedIndex = entries.indexOf(pickedUrl)
        if (pickedIndex < 0)
            return
        // The view takes a new listing in at its next frame; it is shown now.
        list.forceLayout()
        list.positionViewAtIndex(pickedIndex, ListView.Contain)
    }
    function pickAt(index) {
        if (index >= 0 && index < entries.count)
            pickedUrl = entries.urlAt(index)
    }

    // Lists `folder` afresh with `choice` picked (nothing when it is not there).
    function place(folder, choice) {
        chooser.currentFolder = folder
        entries.list(folder)
        chooser.pickedUrl = choice
        findPicked()
    }
    function openFolder(folder) { place(folder, "") }
    // The folder that holds the one listed; the same at the root.
    readonly property url enclosingFolder: Desktop.chooserFolder(currentFolder)
    function goUp() {
        if (enclosingFolder.toString() !== currentFolder.toString())
            place(enclosingFolder, currentFolder)
    }
    // Enter or a double click: into a folder, or choose a file.
    function activate(index) {
        if (entries.isFolderAt(index))
            openFolder(entries.urlAt(index))
        else
            accept()
    }

    title: forFolder ? qsTr("Choose a folder") : qsTr("Choose a file")
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(620, (Overlay.overlay ? Overlay.overlay.width : 660) - 40)
    height: Math.min(460, (Overlay.overlay ? Overlay.overlay.height : 500) - 40)
    closePolicy: Popup.CloseOnEscape
    padding: Theme.spacing * 2
    topPadding: Theme.spacing
    onOpened: list.forceActiveFocus()

    header: Label {
        text: chooser.title
        font.bold: true
        leftPadding: chooser.padding
        rightPadding: chooser.padding
        topPadding: chooser.padding
        elide: Text.ElideRight
    }

    FolderEntries {
        id: entries
        showFiles: !chooser.forFolder
        nameFilters: chooser.forFolder || chooser.nameFilters.length === 0
                     ? [] : Desktop.namePatterns(chooser.nameFilters[Math.max(0, filterPicker.currentIndex)])
        onModelReset: chooser.findPicked()
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing

        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true

            IconButton {
                objectName: "chooserUpButton"
                symbol: "arrow.up"
                toolTip: qsTr("Enclosing folder")
                enabled: chooser.enclosingFolder.toString() !== chooser.currentFolder.toString()
                onClicked: chooser.goUp()
            }
            Label {
                objectName: "chooserPath"
                text: Desktop.path(chooser.currentFolder)
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }

        Frame {
            padding: 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            background: Rectangle {
                color: chooser.palette.base
                border.color: list.activeFocus ? chooser.palette.highlight : chooser.palette.mid
                radius: Theme.radius
            }

            ListView {
                id: list
                objectName: "chooserEntries"
                anchors.fill: parent
                clip: true
                model: entries
                keyNavigationEnabled: false
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: chooser.title
                ScrollBar.vertical: ScrollBar {}

                Keys.onUpPressed: chooser.pickAt(Math.max(0, chooser.pickedIndex - 1))
                Keys.onDownPressed: chooser.pickAt(chooser.pickedIndex + 1)
                Keys.onReturnPressed: if (chooser.pickedIndex >= 0) chooser.activate(chooser.pickedIndex)
                Keys.onEnterPressed: if (chooser.pickedIndex >= 0) chooser.activate(chooser.pickedIndex)
                Keys.onPressed: event => { if (event.key === Qt.Key_Backspace) chooser.goUp() }

                delegate: ItemDelegate {
                    required property int index
                    required property url fileUrl
                    required property string fileName
                    required property bool fileIsDir

                    objectName: "chooserEntry_" + fileName
                    width: ListView.view.width
                    text: fileName
                    icon.source: SymbolIcons.source(fileIsDir ? "folder" : "doc")
                    icon.color: highlighted ? palette.highlightedText : palette.text
                    icon.width: 16
                    icon.height: 16
                    highlighted: index === chooser.pickedIndex
                    focusPolicy: Qt.NoFocus
                    onClicked: chooser.pickedUrl = fileUrl
                    onDoubleClicked: chooser.activate(index)
                }

                Label {
                    objectName: "chooserEmptyNote"
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: chooser.forFolder ? qsTr("No folders inside") : qsTr("No files here")
                    color: Theme.secondaryText
                }
            }
        }
    }

    footer: DialogFooter {
        leftPadding: chooser.padding
        rightPadding: chooser.padding
        bottomPadding: chooser.padding - 4

        leading: ComboBox {
            id: filterPicker
            objectName: "chooserFilterPicker"
            visible: !chooser.forFolder && chooser.nameFilters.length > 1
            model: chooser.nameFilters
            // The whole name of a filter, as far as the dialog's width allows.
            implicitContentWidthPolicy: ComboBox.WidestText
            Layout.maximumWidth: chooser.availableWidth * 0.6
            Accessible.name: qsTr("File types")
        }

        Button {
            objectName: "chooserCancelButton"
            text: qsTr("Cancel")
            onClicked: chooser.reject()
        }
        Button {
            objectName: "chooserOpenButton"
            text: chooser.forFolder ? qsTr("Choose") : qsTr("Open")
            highlighted: true
            enabled: chooser.forFolder || chooser.pickedIndex >= 0
            // A folder picked in a file chooser opens it, as Enter does.
            onClicked: chooser.forFolder ? chooser.accept() : chooser.activate(chooser.pickedIndex)
        }
    }
}
