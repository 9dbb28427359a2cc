import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Templates as T
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The panel list with the update and companion-app buttons at its foot. It is
// rebuilt each time it is shown, which starts a new update check. The pane and
// its rows draw themselves whole, so they are the style's templates: the style's
// own files would be loaded only to be overridden.
T.Pane {
    id: sidebar
    objectName: "sidebar"

    property string selection: "model"
    // Wide enough for the whole title.
    readonly property real fittingWidth: sidebarTitle.implicitWidth
    property bool showUpdateButton: false
    // Tested each time the sidebar is built; there is no watch on the file system.
    // The companion application exists only for macOS.
    readonly property bool offersCompanion: PlatformWording.offersCompanionApp
                                            && !updateChecker.isCompanionInstalled()

    signal select(string panel)

    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    padding: 0
    background: Rectangle { color: Theme.sidebar }
    // The loader hands its focus to the sidebar, which passes it to the panel
    // list: Tab starts there.
    focus: true
    onActiveFocusChanged: if (activeFocus) panelList.forceActiveFocus()

    UpdateChecker {
        id: updateChecker
        onChecked: available => sidebar.showUpdateButton = available
    }

    // Checks once the sidebar is on screen; starting a moment later keeps the
    // network and TLS set-up out of the window's first frame.
    Timer {
        interval: 300
        running: true
        onTriggered: updateChecker.check()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // As tall as the detail column's header, so the two read as one band.
        Label {
            id: sidebarTitle
            objectName: "sidebarTitle"
            text: ApplicationInfo.name
            font.bold: true
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            leftPadding: Theme.sidebarInset
            rightPadding: Theme.sidebarInset
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.headerHeight
        }

        ListView {
            id: panelList
            objectName: "panelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: Panels.rows()
            currentIndex: model.findIndex(row => row.panel === sidebar.selection)
            keyNavigationEnabled: true
            // The rows draw the selection themselves; the view's own (invisible)
            // highlight would otherwise animate and redraw the window for half a
            // second after every start.
            highlightFollowsCurrentItem: false
            focus: true
            activeFocusOnTab: true
            clip: true
            onCurrentIndexChanged: if (currentIndex >= 0) sidebar.select(model[currentIndex].panel)

            delegate: T.ItemDelegate {
                id: panelRow
                required property var modelData
                required property int index
                readonly property color foreground: highlighted ? palette.highlightedText : palette.windowText
                objectName: "panelRow_" + modelData.panel
                width: ListView.view.width
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                text: modelData.text
                padding: 6
                leftPadding: Theme.sidebarInset
                spacing: Theme.spacing
                icon.source: SymbolIcons.source(modelData.symbol)
                icon.width: Theme.iconSize
                icon.height: Theme.iconSize
                icon.color: foreground
                highlighted: ListView.isCurrentItem
                Accessible.name: modelData.text
                onClicked: sidebar.select(modelData.panel)

                contentItem: IconLabel {
                    spacing: panelRow.spacing
                    // Text's alignments are Qt's (see Theme.tabFocus).
                    alignment: Text.AlignLeft | Text.AlignVCenter
                    icon: panelRow.icon
                    text: panelRow.text
                    font: panelRow.font
                    color: panelRow.foreground
                }
                // Rows sit on the sidebar itself; only the selection, the pointer
                // and keyboard focus mark one.
                background: Rectangle {
                    color: panelRow.highlighted ? panelRow.palette.highlight
                         : panelRow.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
                    border.width: panelRow.ListView.view.activeFocus && panelRow.highlighted ? 2 : 0
                    border.color: panelRow.palette.highlightedText
                }
            }
        }

        ColumnLayout {
            objectName: "sidebarButtons"
            Layout.alignment: Text.AlignHCenter
            // A layout fills by default: with no button shown it would take the
            // panel list's height.
            Layout.fillHeight: false
            Layout.margins: 16
            spacing: 12

            // Each button is built the first time it is to be shown: most
            // sessions show neither.
            LazyLoader {
                wanted: sidebar.showUpdateButton
                // Shown while it fades out, too.
                visible: !!item && item.opacity > 0
                Layout.alignment: Text.AlignHCenter
                sourceComponent: Button {
                    objectName: "updateButton"
                    width: Math.max(168, implicitWidth)
                    text: qsTr("Update available")
                    highlighted: true
                    opacity: sidebar.showUpdateButton ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    // Built as it is first shown, it fades in then too.
                    NumberAnimation on opacity { from: 0; to: 1; duration: 250 }
                    onClicked: Desktop.openUrl(updateChecker.diskImagePageUrl)
                }
            }

            LazyLoader {
                wanted: sidebar.offersCompanion
                visible: sidebar.offersCompanion
                Layout.alignment: Text.AlignHCenter
                sourceComponent: Button {
                    objectName: "installCompanionButton"
                    width: Math.max(168, implicitWidth)
                    text: qsTr("Install Brevanto")
                    onClicked: Desktop.openUrl(updateChecker.companionStoreUrl)
                }
            }
        }
    }
}
