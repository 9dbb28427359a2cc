import QtQuick
import Brevanto
import Brevanto.Backend

// Weight compression, offered only where the system supports it.
FormSection {
    id: section

    property ConversionWorkflow workflow

    objectName: "compressionSection"
    title: qsTr("Compression")
    visible: section.workflow.compressionSupported

    SegmentedPicker {
        objectName: "compressionPicker"
        Accessible.name: section.title
        model: OptionChoices.compressions()
        currentValue: section.workflow.compression
        onActivated: value => section.workflow.compression = value
    }

    NoteLabel {
        text: qsTr("Compressing the output model reduces significantly the size while resulting in some detail loss.")
    }
}
