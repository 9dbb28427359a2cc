import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// An alert: a title, a message that can be selected and copied, the commands
// it quotes set apart in monospace, and the owner's buttons at the trailing edge.
//   AlertDialog {
//       title: "Error"
//       message: workflow.error
//       shown: workflow.showError
//       onDismissed: workflow.showError = false
//       Button { text: "OK"; highlighted: true; onClicked: workflow.showError = false }
//   }
Dialog {
    id: alert

    property string message
    // Verbatim text under the message (a converter's own error), monospace and
    // selectable; none when empty.
    property string detail
    property string detailName: "alertDetail"
    property bool shown: false
    // The objectName of the message block, whose `text` is the whole message.
    property string messageName: "alertMessage"
    default property alias buttons: footerRow.buttons

    signal dismissed()

    readonly property font commandFont: Qt.font({ family: "monospace", pixelSize: 12 })
    // Between a command block's edge and its text.
    readonly property int commandInset: 8

    // Popups sit in a loader without a size; the window gives the room. An
    // alert widens so that its longest command reads on one line.
    width: Math.min(Math.max(520, Math.ceil(commandMetrics.advanceWidth(AlertText.longestCommand(message)))
                                  + 2 * commandInset + leftPadding + rightPadding + 2),
                    (Overlay.overlay ? Overlay.overlay.width : 560) - 40)
    modal: true
    anchors.centerIn: Overlay.overlay
    visible: shown
    closePolicy: Popup.CloseOnEscape
    padding: 20
    topPadding: 12
    onClosed: alert.dismissed()

    header: Label {
        text: alert.title
        font.bold: true
        font.pixelSize: 15
        leftPadding: alert.padding
        rightPadding: alert.padding
        topPadding: alert.padding
        elide: Text.ElideRight
    }

    contentItem: ColumnLayout {
        // The whole message, as the owner wrote it.
        readonly property string text: alert.message

        objectName: alert.messageName
        spacing: Theme.spacing
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        // A positioner, not the layout, holds the blocks: the layout kept a
        // pointer to a block the next message had replaced and crashed on it.
        Column {
            Layout.fillWidth: true
            spacing: Theme.spacing

            Repeater {
                model: AlertText.blockList(alert.message)
                delegate: Loader {
                    required property var modelData
                    width: parent.width
                    sourceComponent: modelData.isCommand ? commandBlock : proseBlock
                    onLoaded: item.text = modelData.text
                }
            }
        }

        TextArea {
            objectName: alert.detailName
            visible: text !== ""
            text: alert.detail
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: 12
            Accessible.name: qsTr("Details")
            background: Rectangle {
                color: alert.palette.base
                border.color: alert.palette.mid
                radius: Theme.radius
            }
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing / 2
        }
    }

    footer: DialogFooter {
        id: footerRow
        leftPadding: alert.padding
        rightPadding: alert.padding
        bottomPadding: alert.padding - 4

        leading: IconButton {
            objectName: "copyAlertButton"
            symbol: "doc.on.doc"
            toolTip: qsTr("Copy message")
            onClicked: Desktop.copyText(alert.detail === "" ? alert.message
                                                            : alert.message + "\n\n" + alert.detail)
        }
    }

    FontMetrics {
        id: commandMetrics
        font: alert.commandFont
    }

    Component {
        id: proseBlock
        TextEdit {
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: alert.palette.windowText
            selectionColor: alert.palette.highlight
            selectedTextColor: alert.palette.highlightedText
            font: alert.font
        }
    }

    // Never wrapped, so never broken inside a word; only a window too narrow
    // for the command scrolls it sideways.
    Component {
        id: commandBlock
        Rectangle {
            property alias text: command.text
            implicitHeight: command.implicitHeight + 2 * alert.commandInset
            radius: Theme.radius
            color: Theme.fieldBackground
            border.width: 1
            border.color: Qt.rgba(0.5, 0.5, 0.5, 0.3)

            Flickable {
                objectName: "alertCommandView"
                anchors.fill: parent
                anchors.margins: alert.commandInset
                contentWidth: command.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

                TextEdit {
                    id: command
                    objectName: "alertCommand"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    font: alert.commandFont
                    color: alert.palette.windowText
                    selectionColor: alert.palette.highlight
                    selectedTextColor: alert.palette.highlightedText
                }
            }
        }
    }
}
