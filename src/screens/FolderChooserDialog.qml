import QtQuick.Dialogs

// The folder dialog FileChooser loads on first use. The folder it shows is the
// one chosen until an item in it is picked, so an empty folder can be chosen too.
FolderDialog {
    onCurrentFolderChanged: selectedFolder = currentFolder
}
