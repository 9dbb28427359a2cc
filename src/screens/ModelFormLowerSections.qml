import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The model form's sections below the fold of a window of the default size:
// textual inversion, guidance and the LoRAs to merge.
ColumnLayout {
    id: sections

    required property ConvertModelViewModel workflow
    property bool selectingEmbeddingsLocation: false

    spacing: Theme.sectionSpacing

    FormSection {
        objectName: "textualInversionSection"
        title: qsTr("Textual inversion")
        enabled: sections.workflow.convertTextEncoder
        opacity: enabled ? 1 : 0.4

        ReflowRow {
            Layout.fillWidth: true

            FormCheckBox {
                objectName: "loadEmbeddingsToggle"
                text: qsTr("Load text encoder embeddings")
                checked: sections.workflow.loadEmbeddings
                onToggled: sections.workflow.loadEmbeddings = checked
                Layout.fillWidth: true
            }
            Button {
                objectName: "selectEmbeddingsButton"
                Layout.alignment: Qt.AlignRight
                text: qsTr("Select folder")
                enabled: sections.workflow.loadEmbeddings
                onClicked: sections.selectingEmbeddingsLocation = true
            }
        }

        ColumnLayout {
            objectName: "embeddingsNote"
            visible: sections.workflow.loadEmbeddings && sections.workflow.convertTextEncoder
                     && sections.workflow.embeddingsLocation.toString() !== ""
            spacing: 4
            Layout.fillWidth: true

            NoteLabel {
                text: qsTr("Text encoder will include embeddings at:")
            }
            NoteLabel {
                objectName: "embeddingsPath"
                text: Desktop.path(sections.workflow.embeddingsLocation)
            }
        }

        FileChooser {
            dialogName: "embeddingsFolderDialog"
            forFolder: true
            location: sections.workflow.embeddingsLocation
            open: sections.selectingEmbeddingsLocation
            onChosen: location => { if (FileImport.succeeded(location) && sections.workflow.acceptsLocation(location)) sections.workflow.embeddingsLocation = location }
            onClosed: sections.selectingEmbeddingsLocation = false
        }
    }

    FormSection {
        objectName: "guidanceSection"
        enabled: sections.workflow.usesCpuAndGPU

        FormCheckBox {
            objectName: "disableCfgToggle"
            text: qsTr("Disable classifier free guidance")
            checked: sections.workflow.disableCfg
            onToggled: sections.workflow.disableCfg = checked
        }
        NoteLabel {
            objectName: "guidanceNote"
            text: qsTr("Disables CFG, this is needed to convert models with LCM LoRA")
        }
    }

    LoRASection { workflow: sections.workflow; loras: sections.workflow.loRAsToMerge }
}
