import QtQuick
import Brevanto

// A file or folder chooser that is built the first time it opens. The dialog
// lives in a file of its own, loaded by name, so the dialogs module loads with
// the first chooser rather than at start-up.
//   FileChooser {
//       dialogName: "loraFileDialog"
//       open: section.selecting
//       onChosen: location => section.addChosen(location)
//       onClosed: section.selecting = false
//   }
LazyLoader {
    id: chooser

    // Shows the dialog while true; the owner clears it on `closed`.
    property bool open: false
    property bool forFolder: false
    property string title
    // The dialog's objectName, so tests can reach it.
    property string dialogName
    // The current choice: the dialog opens beside it, with it selected.
    property url location
    // File choosers only: "Name (*.ext *.ext2)" entries; "All files" always follows.
    property var nameFilters: []

    // The folder or file the user accepted.
    signal chosen(url location)
    // The dialog went away, accepted or not.
    signal closed()

    wanted: open
    source: forFolder ? "FolderChooserDialog.qml" : "FileChooserDialog.qml"
    onLoaded: {
        item.objectName = chooser.dialogName
        if (chooser.title !== "")
            item.title = chooser.title
        if (!chooser.forFolder && chooser.nameFilters.length > 0)
            item.nameFilters = chooser.nameFilters.concat([qsTr("All files (*)")])
    }

    // Each opening starts at the current choice, wherever the last one ended.
    onOpenChanged: if (open && item) placeAtChoice()
    onItemChanged: if (item && open) placeAtChoice()
    function placeAtChoice() {
        item.currentFolder = Desktop.chooserFolder(chooser.location)
        if (chooser.location.toString() === "")
            return
        if (chooser.forFolder)
            item.selectedFolder = chooser.location
        else
            item.selectedFile = chooser.location
    }

    Binding {
        target: chooser.item
        property: "visible"
        value: chooser.open
        when: chooser.item !== null
    }

    Connections {
        target: chooser.item
        function onAccepted() {
            chooser.chosen(chooser.forFolder ? chooser.item.selectedFolder : chooser.item.selectedFile)
        }
        function onVisibleChanged() {
            if (!chooser.item.visible)
                chooser.closed()
        }
    }
}
