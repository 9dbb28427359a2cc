import QtQuick
import Brevanto

// A file or folder chooser that is built the first time it opens: the
// desktop's own dialog where the platform theme offers one, else a list of our
// own (Qt's stand-in dialogs show sizes for folders and pick the first entry
// rather than the current choice). Each lives in a file of its own, loaded by
// name, so the dialogs module loads with the first chooser rather than at start-up.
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
    // Its dialog shows in the window's overlay; hidden, the chooser itself
    // takes no room, nor a gap, in the form's layout.
    visible: false
    // Asked once: the platform theme does not change while the application runs.
    readonly property bool desktopDialogs: Desktop.offersNativeChoosers()

    // Beside this file, wherever the chooser itself is declared.
    source: Qt.resolvedUrl(!desktopDialogs ? "ListChooserDialog.qml"
                                           : forFolder ? "FolderChooserDialog.qml" : "FileChooserDialog.qml")
    onLoaded: {
        if (chooser.title !== "")
            item.title = chooser.title
        // Our list keeps the filters for when it chooses files again.
        if ((!chooser.forFolder || !chooser.desktopDialogs) && chooser.nameFilters.length > 0)
            item.nameFilters = chooser.nameFilters.concat([qsTr("All files (*)")])
    }

    // Each opening starts at the current choice, wherever the last one ended.
    onOpenChanged: if (open && item) placeAtChoice()
    onItemChanged: if (item && open) placeAtChoice()
    function placeAtChoice() {
        if (!chooser.desktopDialogs)
            return item.place(Desktop.chooserFolder(chooser.location), chooser.location)
        item.currentFolder = Desktop.chooserFolder(chooser.location)
        if (chooser.location.toString() === "")
            return
        if (chooser.forFolder)
            item.selectedFolder = chooser.location
        else
            item.selectedFile = chooser.location
    }

    // One list serves both kinds as the owner switches between them, and is
    // named after the kind it is.
    Binding {
        target: chooser.item
        property: "objectName"
        value: chooser.dialogName
        when: chooser.item !== null
    }
    Binding {
        target: chooser.item
        property: "forFolder"
        value: chooser.forFolder
        when: chooser.item !== null && !chooser.desktopDialogs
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
