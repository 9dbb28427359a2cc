import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// The look DecimalField and IntegerField share: free text and a stepper in one
// rounded box. Everything they do is in `logic` (a DecimalFieldModel or an
// IntegerFieldModel); this file only wires text, focus, keys and buttons to it.
Control {
    id: root

    required property QtObject logic

    padding: 3

    background: Rectangle {
        radius: 8
        color: root.palette.windowText
        opacity: 0.06
    }

    contentItem: RowLayout {
        spacing: 0

        TextField {
            objectName: "valueField"
            Layout.fillWidth: true
            Layout.minimumWidth: 70
            text: root.logic.text
            placeholderText: "Value"
            horizontalAlignment: TextInput.AlignRight
            leftPadding: 10
            rightPadding: 10
            background: null
            selectByMouse: true
            inputMethodHints: Qt.ImhPreferNumbers
            EnterKey.type: Qt.EnterKeyDone
            Accessible.name: "Value"

            onTextEdited: root.logic.text = text
            onAccepted: { root.logic.commit(); focus = false }
            onActiveFocusChanged: if (!activeFocus) root.logic.commit()
            Keys.onUpPressed: root.logic.increment()
            Keys.onDownPressed: root.logic.decrement()
        }

        ColumnLayout {
            spacing: 0

            IconButton {
                objectName: "incrementButton"
                symbol: "chevron.up"
                toolTip: "Increment"
                icon.width: 10
                icon.height: 10
                padding: 2
                focusPolicy: Qt.NoFocus
                autoRepeat: true
                onClicked: root.logic.increment()
            }
            IconButton {
                objectName: "decrementButton"
                symbol: "chevron.down"
                toolTip: "Decrement"
                icon.width: 10
                icon.height: 10
                padding: 2
                focusPolicy: Qt.NoFocus
                autoRepeat: true
                onClicked: root.logic.decrement()
            }
        }
    }
}
