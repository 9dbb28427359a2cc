import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// The bar at the top of every panel: the sidebar toggle, the panel's title and
// its tools, which screens place in `tools`.
ToolBar {
    id: header
    objectName: "screenHeader"

    property string title
    default property alias tools: toolRow.data

    implicitHeight: Theme.headerHeight

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 8

        IconButton {
            objectName: "sidebarToggle"
            symbol: "sidebar.left"
            toolTip: qsTr("Toggle Sidebar")
            onClicked: ApplicationWindow.window.toggleSidebar()
            visible: ApplicationWindow.window && ApplicationWindow.window.toggleSidebar !== undefined
        }

        Label {
            objectName: "screenTitle"
            text: header.title
            font.bold: true
            font.pixelSize: 15
            elide: Text.ElideRight
            // The title stays whole; the tools give way first.
            Layout.minimumWidth: Math.min(implicitWidth, header.width / 2)
            Layout.fillWidth: true
        }

        RowLayout {
            id: toolRow
            spacing: 6
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
    }
}
