import QtQuick
import QtQuick.Controls
import QtTest
import Brevanto
import Brevanto.Backend

Item {
    id: root
    width: 700
    height: 200

    readonly property var units: [
        { value: 0, text: "CPU and Neural Engine", shortText: "CPU & NE" },
        { value: 1, text: "CPU and GPU", shortText: "CPU & GPU" },
        { value: 2, text: "CPU only", shortText: "CPU" },
        { value: 3, text: "All", shortText: "All" },
    ]

    // Stands in for a workflow that stores the activated value.
    QtObject {
        id: owner
        property int chosen: 1
    }

    Component {
        id: pickerComponent
        SegmentedPicker {
            objectName: "units"
            model: root.units
            currentValue: owner.chosen
            onActivated: (value) => owner.chosen = value
        }
    }

    SignalSpy {
        id: activatedSpy
        signalName: "activated"
    }

    TestCase {
        name: "SegmentedPicker"
        when: windowShown

        function init() {
            owner.chosen = 1
            activatedSpy.clear()
        }

        function create(properties) {
            const picker = createTemporaryObject(pickerComponent, root, properties)
            activatedSpy.target = picker
            return picker
        }

        function segment(picker, index) {
            return findChild(picker, "units_segment_" + index)
        }

        function test_segmentsShowEntriesAndTheCurrentValue() {
            const picker = create({})
            const texts = [0, 1, 2, 3].map(index => segment(picker, index).text)
            compare(texts, ["CPU and Neural Engine", "CPU and GPU", "CPU only", "All"])
            const checked = [0, 1, 2, 3].map(index => segment(picker, index).checked)
            compare(checked, [false, true, false, false])
            compare(segment(picker, 0).ToolTip.text, "")
        }

        function test_clickActivatesAndFollowsTheOwner() {
            const picker = create({})
            mouseClick(segment(picker, 2))
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
            verify(segment(picker, 2).checked)
            verify(!segment(picker, 1).checked)
        }

        function test_shortTextsKeepTheFullTextForToolTipAndAccessibility() {
            const full = create({})
            const shortPicker = create({ textRole: "shortText" })
            compare(segment(shortPicker, 0).text, "CPU & NE")
            compare(segment(shortPicker, 0).ToolTip.text, "CPU and Neural Engine")
            compare(segment(shortPicker, 0).Accessible.name, "CPU and Neural Engine")
            compare(segment(shortPicker, 3).ToolTip.text, "", "nothing to add when the text is whole")
            verify(shortPicker.implicitWidth > 0)
            verify(shortPicker.implicitWidth < full.implicitWidth)
        }

        function test_keyboard() {
            const picker = create({})
            segment(picker, 1).forceActiveFocus()
            keyClick(Qt.Key_Right)
            verify(segment(picker, 2).activeFocus)
            keyClick(Qt.Key_Space)
            compare(activatedSpy.count, 1)
            compare(owner.chosen, 2)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            verify(segment(picker, 3).activeFocus, "the last segment keeps the focus")
            keyClick(Qt.Key_Left)
            verify(segment(picker, 2).activeFocus)
        }

        function test_backendChoices() {
            const picker = create({ model: OptionChoices.computeUnits(), textRole: "shortText" })
            compare(segment(picker, 0).text, "CPU & NE")
            compare(segment(picker, 0).Accessible.name, "CPU and Neural Engine")
        }

        // The origins' emoji are drawn from images: as wide as the emoji's advance
        // in the text, just before the rest, and the segment keeps its whole text.
        function test_leadingEmojiFromAnImage() {
            const picker = create({ model: OptionChoices.modelOrigins() })
            const first = segment(picker, 0)
            compare(first.text, "🤗 Hugging Face")
            compare(first.Accessible.name, "🤗 Hugging Face")
            const label = first.contentItem
            compare(label.text, " Hugging Face")
            const image = label.children[0]
            compare(image.status, Image.Ready)
            verify(image.visible)
            compare(image.height, SymbolIcons.symbolImageHeight(label.fontInfo.pixelSize))
            const advance = SymbolIcons.symbolImageAdvance(label.fontInfo.pixelSize)
            compare(label.leftPadding, advance)
            verify(advance > 0.8 * label.fontInfo.pixelSize && advance < 1.5 * label.fontInfo.pixelSize)
            const textStart = label.leftPadding + (label.width - label.leftPadding - label.contentWidth) / 2
            fuzzyCompare(image.x + advance, textStart, 0.01)
            verify(image.y >= -image.height / 4 && image.y + image.height <= label.height + image.height / 4)
            // Each origin has its own image; other pickers have none.
            verify(segment(picker, 1).contentItem.children[0].source !== image.source)
            const plain = segment(create({}), 0).contentItem
            verify(!plain.children[0].visible)
            compare(plain.leftPadding, 0)
        }
    }
}
