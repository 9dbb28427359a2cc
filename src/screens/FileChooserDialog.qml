import QtQuick.Dialogs

// The open-file dialog FileChooser loads on first use.
FileDialog {
    fileMode: FileDialog.OpenFile
}
