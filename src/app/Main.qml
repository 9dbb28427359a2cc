import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

ApplicationWindow {
    id: window
    objectName: "mainWindow"

    property bool sidebarVisible: true
    property string selection: "model"

    title: "Brevanto Model Converter"
    width: 1060
    height: 720
    minimumWidth: 800
    minimumHeight: 500
    visible: true

    function toggleSidebar() { sidebarVisible = !sidebarVisible }

    menuBar: MenuBar {
        objectName: "menuBar"
        Menu {
            title: qsTr("&File")
            Action {
                objectName: "quitAction"
                text: qsTr("&Quit")
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("&View")
            Action {
                objectName: "toggleSidebarAction"
                text: window.sidebarVisible ? qsTr("Hide Sidebar") : qsTr("Show Sidebar")
                shortcut: "Ctrl+Alt+S"
                onTriggered: window.toggleSidebar()
            }
        }
    }

    // Shown once when settings cannot be saved; the application goes on with the
    // values in memory.
    header: Frame {
        objectName: "storageProblemBanner"
        visible: SettingsStore.storageProblem !== ""
        RowLayout {
            anchors.fill: parent
            Label {
                objectName: "storageProblemText"
                Layout.fillWidth: true
                text: SettingsStore.storageProblem
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "dismissStorageProblemButton"
                text: qsTr("Dismiss")
                onClicked: SettingsStore.dismissStorageProblem()
            }
        }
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

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        Loader {
            id: sidebarLoader
            objectName: "sidebarLoader"
            active: window.sidebarVisible
            visible: active
            SplitView.minimumWidth: 200
            SplitView.preferredWidth: 200
            sourceComponent: Sidebar {
                selection: window.selection
                onSelect: panel => window.selection = panel
            }
        }

        DetailColumn {
            id: detailColumn
            objectName: "detailColumn"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 400
            selection: window.selection
            onPanelRequested: panel => window.selection = panel
        }
    }
}
