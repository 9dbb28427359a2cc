import QtQuick
import QtQuick.Controls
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

        function chooseLabels() { shortPicker.active = width > 0 && !fullPicker.visible }

        implicitHeight: fullPicker.visible ? fullPicker.implicitHeight : shortPicker.implicitHeight
        Layout.fillWidth: true
        onWidthChanged: Qt.callLater(chooseLabels)

        SegmentedPicker {
            id: fullPicker
            objectName: "computeUnitsPicker"
            Accessible.name: section.title
            visible: implicitWidth <= pickerSlot.width
            model: OptionChoices.computeUnits()
            currentValue: section.workflow.computeUnits
            onActivated: value => section.workflow.computeUnits = value
            onImplicitWidthChanged: Qt.callLater(pickerSlot.chooseLabels)
        }
        // Built only when the laid-out slot is too narrow for the full texts. The
        // check waits until layout has settled: the slot passes through narrower
        // widths while the window is first laid out.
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
