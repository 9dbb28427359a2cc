import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// The form for converting one T2I-Adapter, always from a Hugging Face identifier.
ConversionScreen {
    id: view

    objectName: "convertT2IAdapterView"
    title: "Convert T2IAdapter"
    successMessage: "T2IAdapter successfully converted"

    form: FormPage {
        objectName: "adapterForm"

        FormSection {
            objectName: "originSection"
            title: "T2IAdapter origin"
            IdentifierField {
                workflow: view.model
                placeholder: "T2IAdapter version"
            }
        }
        ComputeUnitsSection { workflow: view.model }
        OutputSizeSection {
            title: "Conditioning size"
            workflow: view.model
        }
        CompressionSection { workflow: view.model }
    }
}
