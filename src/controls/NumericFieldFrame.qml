import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Brevanto

// The look DecimalField and IntegerField share: free text and a stepper in one
// rounded box. Everything they do is in `logic` (a DecimalFieldModel or an
// IntegerFieldModel); this file only wires text, focus, keys and buttons to it.
Control {
    id: root

    required property NumericFieldModel logic

    padding: 1
    implicitHeight: Theme.controlHeight

    background: Rectangle {
        radius: Theme.radius
        color: Theme.fieldBackground
        border.width: valueField.activeFocus ? 2 : 1
        border.color: valueField.activeFocus ? root.palette.highlight : Qt.rgba(0.5, 0.5, 0.5, 0.3)
    }

    contentItem: RowLayout {
        spacing: 0

        TextField {
            id: valueField
            objectName: "valueField"
            Layout.fillHeight: true
            Layout.fillWidth: true
            Layout.minimumWidth: 70
            text: root.logic.text
            placeholderText: qsTr("Value")
            horizontalAlignment: TextInput.AlignRight
            leftPadding: 10
            rightPadding: 10
            background: null
            selectByMouse: true
            inputMethodHints: Qt.ImhPreferNumbers
            EnterKey.type: Qt.EnterKeyDone
            Accessible.name: qsTr("Value")

            onTextEdited: root.logic.text = text
            onAccepted: { root.logic.commit(); focus = false }
            onActiveFocusChanged: if (!activeFocus) root.logic.commit()
            Keys.onUpPressed: root.logic.increment()
            Keys.onDownPressed: root.logic.decrement()
        }

        // The stepper keeps to the field's height; its buttons show no tool tip,
        // which would cover the value they change.
        ColumnLayout {
            spacing: 0
            Layout.fillHeight: true

            IconButton {
                objectName: "incrementButton"
                symbol: "chevron.up"
                toolTip: qsTr("Increment")
                T.ToolTip.visible: false
                icon.width: 12
                icon.height: 12
                padding: 0
                implicitWidth: 22
                Layout.fillHeight: true
                Layout.preferredHeight: 1
                focusPolicy: Qt.NoFocus
                autoRepeat: true
                onClicked: root.logic.increment()
            }
            IconButton {
                objectName: "decrementButton"
                symbol: "chevron.down"
                toolTip: qsTr("Decrement")
                T.ToolTip.visible: false
                icon.width: 12
                icon.height: 12
                padding: 0
                implicitWidth: 22
                Layout.fillHeight: true
                Layout.preferredHeight: 1
                focusPolicy: Qt.NoFocus
                autoRepeat: true
                onClicked: root.logic.decrement()
            }
        }
    }
}
