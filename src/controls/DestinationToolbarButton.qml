import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brevanto

// The toolbar's output folder: the folder symbol opens the chosen folder in the
// file manager, the button asks the owner to show its folder chooser:
//   DestinationToolbarButton {
//       outputLocation: workflow.outputLocation
//       onChooseRequested: workflow.showOutputPicker = true
//   }
T.Control {
    id: root

    // The chosen folder; an empty URL when none is chosen.
    property url outputLocation

    signal chooseRequested()

    readonly property int trailingPadding: 8
    // The narrowest the button gets in a crowded header; its name elides.
    readonly property int minimumWidth: chooseButton.x + 96 + trailingPadding

    padding: 0
    implicitWidth: chooseButton.x + chooseButton.implicitWidth + root.trailingPadding
    implicitHeight: chooseButton.implicitHeight

    T.ToolTip.text: qsTr("Destination")
    T.ToolTip.visible: hover.hovered
    T.ToolTip.delay: 500

    HoverHandler {
        id: hover
    }

    Rectangle {
        width: root.width - root.trailingPadding
        height: root.height
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: root.palette.placeholderText
        opacity: 0.4
    }

    ToolButton {
        objectName: "destinationFolderIcon"
        x: 18
        width: 16
        height: root.height
        padding: 0
        display: T.AbstractButton.IconOnly
        icon.source: SymbolIcons.source("folder")
        icon.color: root.palette.placeholderText
        icon.width: 16
        icon.height: 16
        background: null
        Accessible.name: qsTr("Open destination folder")
        onClicked: Desktop.openUrl(root.outputLocation)
    }

    Button {
        id: chooseButton
        objectName: "destinationButton"
        x: 34
        width: root.width - x - root.trailingPadding
        height: root.height
        text: Desktop.fileName(root.outputLocation) || qsTr("Select destination")
        implicitWidth: Math.max(200, implicitContentWidth) + leftPadding + rightPadding
        leftPadding: 10
        rightPadding: 10

        contentItem: Label {
            text: chooseButton.text
            color: root.palette.windowText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
        }
        background: Rectangle {
            radius: 8
            color: Qt.rgba(root.palette.windowText.r, root.palette.windowText.g, root.palette.windowText.b,
                           chooseButton.down ? 0.2 : 0.1)
            border.width: chooseButton.visualFocus ? 2 : 0
            border.color: root.palette.highlight
        }

        onClicked: root.chooseRequested()
    }
}
