import QtQuick
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The compute units, with full texts wherever they fit and short texts otherwise.
FormSection {
    id: section

    property ConversionWorkflow workflow

    objectName: "computeUnitsSection"
    title: qsTr("Compute units")

    Item {
        id: pickerSlot

        // The slot passes through narrower widths while a new form is first laid
        // out, so the texts are chosen only once the window has laid it out whole.
        property bool laidOut: false

        function chooseLabels() {
            if (laidOut)
                shortPicker.active = width > 0 && fullPicker.implicitWidth > width
        }

        implicitHeight: fullPicker.visible ? fullPicker.implicitHeight : shortPicker.implicitHeight
        Layout.fillWidth: true
        onWidthChanged: Qt.callLater(chooseLabels)

        FrameStartedOnce {
            targetWindow: pickerSlot.Window.window
            onStarted: {
                pickerSlot.laidOut = true
                pickerSlot.chooseLabels()
            }
        }

        SegmentedPicker {
            id: fullPicker
            objectName: "computeUnitsPicker"
            Accessible.name: section.title
            visible: !shortPicker.active
            model: OptionChoices.computeUnits()
            currentValue: section.workflow.computeUnits
            onActivated: value => section.workflow.computeUnits = value
            onImplicitWidthChanged: Qt.callLater(pickerSlot.chooseLabels)
        }
        // Built only when the laid-out slot is too narrow for the full texts.
        Loader {
            id: shortPicker
            active: false
            sourceComponent: SegmentedPicker {
                objectName: "computeUnitsShortPicker"
                Accessible.name: section.title
                // Each short segment names its full text in a tooltip.
                model: OptionChoices.computeUnits().map(entry => Object.assign({ toolTip: entry.text }, entry))
                textRole: "shortText"
                currentValue: section.workflow.computeUnits
                onActivated: value => section.workflow.computeUnits = value
            }
        }
    }

    NoteLabel {
        objectName: "attentionNote"
        text: section.workflow.usesCpuAndGPU ? qsTr("Original attention will be used")
                                             : qsTr("Split einsum attention will be used")
    }
}
