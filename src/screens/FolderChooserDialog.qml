import QtQuick.Dialogs

// The folder dialog FileChooser loads on first use.
FolderDialog {}
