import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brevanto
import Brevanto.Backend

ApplicationWindow {
    id: window
    objectName: "mainWindow"

    property bool sidebarVisible: true
    property string selection: "model"

    title: ApplicationInfo.name
    width: 1060
    height: 720
    minimumWidth: 800
    minimumHeight: 500
    visible: true

    // Set once the user agreed to stop the running conversions.
    property bool quitConfirmed: false

    function toggleSidebar() { sidebarVisible = !sidebarVisible }
    // Quitting with conversions running asks first; the answer comes from the quit alert.
    function requestQuit() { if (RunReporter.runningCount > 0 && !quitConfirmed) quitAlertLoader.ask(); else Qt.quit() }

    onClosing: close => { if (RunReporter.runningCount > 0 && !quitConfirmed) { close.accepted = false; quitAlertLoader.ask() } }
    Component.onCompleted: RunReporter.window = window

    Connections {
        target: RunReporter
        function onActivated(panel) { window.selection = panel }
    }

    // The palette is the desktop's, not the style's: WindowPalette sets it as the
    // window is created and whenever the desktop's changes.

    // A menu title lit while its menu is open or the pointer is on it, not after Escape.
    component MenuTitle: MenuBarItem {
        id: menuTitle
        background: Rectangle {
            color: menuTitle.menu && menuTitle.menu.visible || menuTitle.hovered
                   ? menuTitle.palette.highlight : "transparent"
        }
        contentItem: Label {
            text: menuTitle.text.replace("&", "")
            color: menuTitle.menu && menuTitle.menu.visible || menuTitle.hovered
                   ? menuTitle.palette.highlightedText : menuTitle.palette.windowText
        }
        // A title pressed before the menus are built builds them, so its menu opens.
        onPressed: menus.wanted = true
    }

    menuBar: MenuBar {
        objectName: "menuBar"

        MenuTitle {
            id: fileTitle
            objectName: "fileMenuTitle"
            text: qsTr("&File")
            menu: menus.item ? menus.item.file : null
        }
        MenuTitle {
            id: viewTitle
            objectName: "viewMenuTitle"
            text: qsTr("&View")
            menu: menus.item ? menus.item.view : null
        }
        MenuTitle {
            id: helpTitle
            objectName: "helpMenuTitle"
            text: qsTr("&Help")
            menu: menus.item ? menus.item.help : null
        }
    }

    // The menus' actions live in the window, so their shortcuts work before the
    // menus are built.
    T.Action {
        id: quitAction
        objectName: "quitAction"
        text: qsTr("&Quit")
        shortcut: StandardKey.Quit
        onTriggered: window.requestQuit()
    }
    T.Action {
        id: toggleSidebarAction
        objectName: "toggleSidebarAction"
        text: window.sidebarVisible ? qsTr("Hide Sidebar") : qsTr("Show Sidebar")
        shortcut: "Ctrl+Alt+S"
        onTriggered: window.toggleSidebar()
    }
    T.Action {
        id: aboutAction
        objectName: "aboutAction"
        text: qsTr("&About Brevanto Model Converter")
        onTriggered: aboutLoader.show()
    }

    // The menus are built, their types loaded, once the first frame is on its way.
    LazyLoader {
        id: menus
        objectName: "menusLoader"
        file: "MenuBarMenus.qml"
        properties: ({
            fileTitle: fileTitle, viewTitle: viewTitle, helpTitle: helpTitle,
            quitAction: quitAction, toggleSidebarAction: toggleSidebarAction, aboutAction: aboutAction
        })

        FrameStartedOnce {
            targetWindow: window
            onStarted: menus.wanted = true
        }
    }

    // Built, and its types loaded, the first time it is asked for.
    LazyLoader {
        id: aboutLoader
        objectName: "aboutLoader"
        file: "AboutDialog.qml"

        function show() { wanted = true; item.open() }
    }

    // Built only when settings cannot be saved, which few sessions see.
    header: Loader {
        active: SettingsStore.storageProblem !== ""
        visible: active
        source: "StorageProblemBanner.qml"
    }

    // Ctrl+1 to Ctrl+4 select the panels in sidebar order, so the keyboard reaches
    // every screen even while the sidebar is hidden.
    Instantiator {
        model: Panels.rows()
        delegate: Shortcut {
            required property var modelData
            required property int index
            objectName: "panelShortcut_" + modelData.panel
            sequence: "Ctrl+" + (index + 1)
            onActivated: window.selection = modelData.panel
        }
    }

    // The style's template with the two implicit-size bindings the style's file
    // adds, whose handle is replaced below: that file would be loaded before
    // the first frame only for them.
    T.SplitView {
        id: split
        anchors.fill: parent
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        // Side by side, the split view's default orientation: naming it, or
        // comparing with it as the style's handle does, would look up one of Qt's
        // enumerations in script, and the first such lookup builds the table of
        // all of them (some 6 million instructions before the first frame). The
        // handle is the style's, for this orientation.
        handle: Rectangle {
            implicitWidth: 2
            implicitHeight: split.height
            color: T.SplitHandle.pressed ? split.palette.dark
                 : (enabled && T.SplitHandle.hovered ? split.palette.midlight : split.palette.mid)
        }

        Loader {
            id: sidebarLoader
            objectName: "sidebarLoader"
            active: window.sidebarVisible
            visible: active
            // Tab starts in the panel list.
            focus: true
            T.SplitView.minimumWidth: 200
            // The product name reads whole until the sidebar is dragged narrower.
            T.SplitView.preferredWidth: Math.max(200, item ? Math.ceil(item.fittingWidth) : 0)
            sourceComponent: Sidebar {
                selection: window.selection
                onSelect: panel => window.selection = panel
            }
        }

        DetailColumn {
            id: detailColumn
            objectName: "detailColumn"
            T.SplitView.fillWidth: true
            T.SplitView.minimumWidth: 400
            selection: window.selection
            onPanelRequested: panel => window.selection = panel
        }
    }

    LazyLoader {
        id: quitAlertLoader
        objectName: "quitAlertLoader"
        file: "QuitAlert.qml"

        function ask() { wanted = true; item.open() }
    }

    Connections {
        target: quitAlertLoader.item
        function onAccepted() { window.quitConfirmed = true; Qt.quit() }
    }
}
