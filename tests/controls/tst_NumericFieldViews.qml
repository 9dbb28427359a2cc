import QtQuick
import QtQuick.Controls
import QtTest
import Brevanto
import Brevanto.Backend

Item {
    id: root
    width: 500
    height: 300

    // Stands in for a workflow: stores every value a field reports.
    QtObject {
        id: owner
        property real stored: 150
    }

    Component {
        id: boundIntegerField
        IntegerField {
            value: owner.stored
            step: 64
            minValue: 128
            maxValue: 1000
            onValueModified: (value) => owner.stored = value
        }
    }
    Component {
        id: boundDecimalField
        DecimalField {
            value: owner.stored
            step: 0.5
            onValueModified: (value) => owner.stored = value
        }
    }
    Component {
        id: labeledIntegerField
        LabeledIntegerField {
            width: 480
            label: "Width"
            value: owner.stored
            onValueModified: (value) => owner.stored = value
        }
    }

    TextField {
        id: elsewhere
        objectName: "elsewhere"
        y: 250
    }

    TestCase {
        name: "NumericFieldViews"
        when: windowShown

        function init() {
            owner.stored = 150
        }

        function textField(field) {
            return findChild(field, "valueField")
        }

        // Replaces the field's text by typing, as a user would.
        function typeInto(field, text) {
            const input = textField(field)
            mouseClick(input)
            verify(input.activeFocus)
            input.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const character of text)
                keyClick(character)
        }

        function test_typingFollowsThenReturnClampsAndUnfocuses() {
            const field = createTemporaryObject(boundIntegerField, root)
            typeInto(field, "2500")
            compare(owner.stored, 2500)
            compare(textField(field).text, "2500")
            keyClick(Qt.Key_Return)
            compare(owner.stored, 1000)
            compare(textField(field).text, "1000")
            verify(!textField(field).activeFocus)
        }

        function test_focusLossCommits() {
            const field = createTemporaryObject(boundIntegerField, root)
            typeInto(field, "64")
            compare(owner.stored, 64)
            mouseClick(elsewhere)
            compare(owner.stored, 128)
            compare(textField(field).text, "128")
        }

        function test_unreadableTextStaysAfterReturn() {
            const field = createTemporaryObject(boundIntegerField, root)
            typeInto(field, "abc")
            keyClick(Qt.Key_Return)
            compare(textField(field).text, "abc")
            compare(owner.stored, 150)
            verify(!textField(field).activeFocus)
        }

        function test_leadingZerosAreRewritten() {
            const field = createTemporaryObject(boundIntegerField, root)
            typeInto(field, "007")
            compare(textField(field).text, "7")
            compare(owner.stored, 7)
        }

        function test_decimalRoundsWhileTyping() {
            const field = createTemporaryObject(boundDecimalField, root)
            typeInto(field, "1.257")
            compare(textField(field).text, "1.26")
            compare(owner.stored, 1.26)
            compare(field.value, 1.26)
        }

        function test_decimalKeepsTextThatMatchesTheValue() {
            owner.stored = 5
            const field = createTemporaryObject(boundDecimalField, root)
            typeInto(field, "5.0")
            keyClick(Qt.Key_Return)
            compare(textField(field).text, "5.0")
            compare(owner.stored, 5)
        }

        function test_ownerValueIsShownAtOnce() {
            const field = createTemporaryObject(boundDecimalField, root)
            compare(textField(field).text, "150")
            owner.stored = 0.25
            compare(textField(field).text, "0.25")
        }

        function test_stepperButtonsAndArrowKeys() {
            const field = createTemporaryObject(boundIntegerField, root)
            const down = findChild(field, "decrementButton")
            const up = findChild(field, "incrementButton")
            mouseClick(down)
            compare(owner.stored, 128)
            mouseClick(down)
            compare(owner.stored, 128)
            compare(textField(field).text, "128")
            mouseClick(up)
            compare(owner.stored, 192)
            mouseClick(textField(field))
            keyClick(Qt.Key_Up)
            compare(owner.stored, 256)
            keyClick(Qt.Key_Down)
            compare(owner.stored, 192)
        }

        function test_stepperWithoutBounds() {
            owner.stored = 0
            const field = createTemporaryObject(boundDecimalField, root)
            mouseClick(findChild(field, "decrementButton"))
            mouseClick(findChild(field, "decrementButton"))
            compare(owner.stored, -1)
            compare(textField(field).text, "-1")
        }

        function test_labeledIntegerFieldIsAtMost120Wide() {
            const row = createTemporaryObject(labeledIntegerField, root)
            const field = findChild(row, "numberField")
            verify(field.width <= 120)
            verify(field.width >= 70)
            mouseClick(findChild(row, "incrementButton"))
            compare(owner.stored, 151)
        }
    }
}
