import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The LoRAs merged into the model before conversion, each with its ratio.
FormSection {
    id: section

    // The workflow, which refuses a file it cannot hand to the converter.
    property ConversionWorkflow workflow
    // The workflow's list model: append(url), remove(index), setRatio(index, ratio).
    property var loras
    property bool selecting: false

    // A chosen file joins the end of the list with ratio 1; a failed or refused choice adds nothing.
    function addChosen(url) { if (FileImport.succeeded(url) && workflow.acceptsLocation(url)) loras.append(url) }

    objectName: "loraSection"
    title: qsTr("LoRA")

    ListView {
        id: rows
        objectName: "loraList"
        model: section.loras
        interactive: false
        spacing: 6
        implicitHeight: contentHeight
        Layout.fillWidth: true

        // A short spring: rows overshoot a little as they come and go.
        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutBack }
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 300; easing.type: Easing.OutBack }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutBack }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutBack }
        }

        delegate: LoRARow {
            required property int index
            required property string fileName
            required property double ratio
            objectName: "loraRow_" + index
            width: rows.width
            name: fileName
            mergeRatio: ratio
            onRemoveRequested: section.loras.remove(index)
            onRatioModified: newRatio => section.loras.setRatio(index, newRatio)
        }
    }

    Button {
        objectName: "selectLoRAButton"
        text: qsTr("Select LoRA")
        onClicked: section.selecting = true
    }

    NoteLabel {
        text: qsTr("Selected LoRAs will be merged with the checkpoint before conversion")
    }

    FileChooser {
        dialogName: "loraFileDialog"
        nameFilters: [qsTr("LoRA files (*.safetensors)")]
        open: section.selecting
        onChosen: location => section.addChosen(location)
        onClosed: section.selecting = false
    }
}
