import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brevanto

// The menu bar's menus. The window builds them once its first frame is drawn
// (or when a title is pressed before that); the titles and the actions, with
// their shortcuts, belong to the window and work from the start.
QtObject {
    required property MenuBarItem fileTitle
    required property MenuBarItem viewTitle
    required property MenuBarItem helpTitle
    required property T.Action quitAction
    required property T.Action toggleSidebarAction
    required property T.Action aboutAction

    readonly property ShortcutMenu file: ShortcutMenu {
        objectName: "fileMenu"
        title: fileTitle.text
        actions: [quitAction]
    }
    readonly property ShortcutMenu view: ShortcutMenu {
        objectName: "viewMenu"
        title: viewTitle.text
        actions: [toggleSidebarAction]
    }
    readonly property ShortcutMenu help: ShortcutMenu {
        objectName: "helpMenu"
        title: helpTitle.text
        actions: [aboutAction]
    }
}
