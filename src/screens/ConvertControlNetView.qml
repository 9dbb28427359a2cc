import QtQuick
import Brevanto

// The form for converting one ControlNet from an identifier, a diffusers
// folder or a checkpoint.
ConversionScreen {
    id: view

    objectName: "convertControlNetView"
    title: qsTr("Convert ControlNet")
    successMessage: qsTr("ControlNet successfully converted")

    form: FormPage {
        objectName: "controlNetForm"

        OriginSection {
            title: qsTr("ControlNet origin")
            placeholder: qsTr("ControlNet version")
            workflow: view.model
        }
        ComputeUnitsSection { workflow: view.model }
        OutputSizeSection {
            title: qsTr("Conditioning size")
            workflow: view.model
        }
        CompressionSection { workflow: view.model }
    }
}
