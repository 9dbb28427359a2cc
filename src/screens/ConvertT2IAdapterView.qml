import QtQuick
import Brevanto

// The form for converting one T2I-Adapter, always from a Hugging Face identifier.
ConversionScreen {
    id: view

    objectName: "convertT2IAdapterView"
    title: qsTr("Convert T2IAdapter")
    successMessage: qsTr("T2IAdapter successfully converted")

    form: FormPage {
        objectName: "adapterForm"

        FormSection {
            objectName: "originSection"
            title: qsTr("T2IAdapter origin")
            IdentifierField {
                workflow: view.model
                placeholder: qsTr("T2IAdapter version")
            }
        }
        ComputeUnitsSection { workflow: view.model }
        OutputSizeSection {
            title: qsTr("Conditioning size")
            workflow: view.model
        }
        CompressionSection { workflow: view.model }
    }
}
