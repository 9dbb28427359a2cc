import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The Hugging Face identifier with copy and paste buttons. The identifier is
// the workflow's; only the "Copied!" flag belongs to the field. It draws
// itself whole, so it is the style's template.
T.Control {
    id: field

    property ConversionWorkflow workflow
    property string placeholder
    property bool copyHelp: false

    padding: 1
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.controlHeight
    Layout.fillWidth: true

    background: Rectangle {
        radius: Theme.radius
        color: Theme.fieldBackground
        border.width: identifierInput.activeFocus ? 2 : 1
        border.color: identifierInput.activeFocus ? field.palette.highlight : Qt.rgba(0.5, 0.5, 0.5, 0.3)
    }

    contentItem: RowLayout {
        spacing: 2

        TextField {
            id: identifierInput
            objectName: "identifierField"
            Layout.fillHeight: true
            text: field.workflow.huggingfaceIdentifier
            placeholderText: field.placeholder
            Accessible.name: field.placeholder
            leftPadding: 8
            rightPadding: 8
            background: null
            selectByMouse: true
            Layout.fillWidth: true
            onTextEdited: field.workflow.huggingfaceIdentifier = text
        }

        IconButton {
            id: copyButton
            objectName: "copyIdentifierButton"
            symbol: "doc.on.doc"
            toolTip: qsTr("Copy")
            enabled: field.workflow.huggingfaceIdentifier !== ""
            onClicked: {
                Desktop.copyText(field.workflow.huggingfaceIdentifier)
                field.copyHelp = true
                copiedReset.start()
            }

            // Built the first time something is copied.
            LazyLoader {
                id: copiedPopup
                wanted: field.copyHelp
                file: "CopiedPopup.qml"
                properties: ({ objectName: "copiedPopup", parent: copyButton })
            }
            Binding {
                target: copiedPopup.item
                when: !!copiedPopup.item
                property: "shown"
                value: field.copyHelp
            }
        }

        IconButton {
            objectName: "pasteIdentifierButton"
            symbol: "doc.on.clipboard"
            toolTip: qsTr("Paste")
            // Only plain text replaces the identifier, unchanged; anything else leaves it.
            onClicked: if (Desktop.pastedText() !== "") field.workflow.huggingfaceIdentifier = Desktop.pastedText()
        }
    }

    // A copy within the second does not extend it: the first reset hides the popup.
    Timer {
        id: copiedReset
        interval: 1000
        onTriggered: field.copyHelp = false
    }
}
