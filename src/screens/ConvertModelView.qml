import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The form for converting a full model: its origin, the shared options, and the
// modules, embeddings, guidance and LoRAs that only a model conversion has.
ConversionScreen {
    id: view

    property bool selectingEmbeddingsLocation: false

    objectName: "convertModelView"
    title: "Convert model"
    successMessage: "Model successfully converted"

    form: ScrollView {
        objectName: "modelForm"
        // Fixed so the page's size does not feed back into the content's width.
        implicitWidth: 480
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            width: parent.width
            spacing: 16

            Item { implicitHeight: 0 }

            OriginSection {
                title: "Model origin"
                placeholder: "Model version"
                workflow: view.model
            }
            ComputeUnitsSection { workflow: view.model }
            OutputSizeSection {
                title: "Output size"
                workflow: view.model
            }

            FormSection {
                objectName: "fullPrecisionSection"
                enabled: view.model.usesCpuAndGPU

                CheckBox {
                    objectName: "precisionFullToggle"
                    text: "Use full precision"
                    checked: view.model.precisionFull
                    onToggled: view.model.precisionFull = checked
                }
                WarningLabel {
                    objectName: "fullPrecisionWarning"
                    visible: !view.model.usesCpuAndGPU
                }
                NoteLabel {
                    objectName: "fullPrecisionNote"
                    visible: view.model.usesCpuAndGPU
                    text: "Increases fidelity to the original model but will also increase the size of the converted model"
                }
            }

            CompressionSection { workflow: view.model }

            FormSection {
                objectName: "modulesSection"
                title: "Modules to convert"

                GridLayout {
                    columns: 3
                    columnSpacing: 16
                    rowSpacing: 12

                    CheckBox {
                        objectName: "convertUnetToggle"
                        text: "Unet"
                        checked: view.model.convertUnet
                        onToggled: view.model.convertUnet = checked
                        Layout.maximumWidth: 160
                    }
                    CheckBox {
                        objectName: "chunkUnetToggle"
                        text: "Chunk Unet"
                        enabled: view.model.chunkUnetAvailable
                        checked: view.model.chunkUnet
                        onToggled: view.model.chunkUnet = checked
                        Layout.maximumWidth: 160
                    }
                    Item { implicitWidth: 1 }

                    Label {
                        text: "Conditioning support"
                        color: palette.placeholderText
                        Layout.maximumWidth: 160
                    }
                    SegmentedPicker {
                        objectName: "conditioningPicker"
                        Accessible.name: "Conditioning support"
                        enabled: view.model.convertUnet
                        model: OptionChoices.conditioningSupports()
                        currentValue: view.model.conditioningSupport
                        onActivated: value => view.model.conditioningSupport = value
                        Layout.columnSpan: 2
                        Layout.maximumWidth: 320
                    }

                    CheckBox {
                        objectName: "convertVaeEncoderToggle"
                        text: "Encoder"
                        checked: view.model.convertVaeEncoder
                        onToggled: view.model.convertVaeEncoder = checked
                    }
                    CheckBox {
                        objectName: "convertVaeDecoderToggle"
                        text: "Decoder"
                        checked: view.model.convertVaeDecoder
                        onToggled: view.model.convertVaeDecoder = checked
                    }
                    Button {
                        objectName: "selectAllButton"
                        text: "Select all"
                        onClicked: view.model.selectAll()
                    }

                    CheckBox {
                        objectName: "convertTextEncoderToggle"
                        text: "Text encoder"
                        checked: view.model.convertTextEncoder
                        onToggled: view.model.convertTextEncoder = checked
                    }
                    CheckBox {
                        objectName: "convertSafetyCheckerToggle"
                        text: "Safety checker"
                        checked: view.model.convertSafetyChecker
                        onToggled: view.model.convertSafetyChecker = checked
                    }
                    Button {
                        objectName: "selectNoneButton"
                        text: "Select none"
                        onClicked: view.model.selectNone()
                    }
                }
            }

            FormSection {
                objectName: "textualInversionSection"
                title: "Textual inversion"
                enabled: view.model.convertTextEncoder
                opacity: enabled ? 1 : 0.4

                RowLayout {
                    Layout.fillWidth: true

                    CheckBox {
                        objectName: "loadEmbeddingsToggle"
                        text: "Load text encoder embeddings"
                        checked: view.model.loadEmbeddings
                        onToggled: view.model.loadEmbeddings = checked
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "selectEmbeddingsButton"
                        text: "Select folder"
                        enabled: view.model.loadEmbeddings
                        onClicked: view.selectingEmbeddingsLocation = true
                    }
                }

                ColumnLayout {
                    objectName: "embeddingsNote"
                    visible: view.model.loadEmbeddings && view.model.convertTextEncoder
                             && view.model.embeddingsLocation.toString() !== ""
                    spacing: 4
                    Layout.fillWidth: true

                    NoteLabel {
                        leftPadding: 6
                        rightPadding: 6
                        text: "Text encoder will include embeddings at:"
                    }
                    NoteLabel {
                        objectName: "embeddingsPath"
                        leftPadding: 6
                        rightPadding: 6
                        text: Desktop.path(view.model.embeddingsLocation)
                    }
                }

                FileChooser {
                    dialogName: "embeddingsFolderDialog"
                    forFolder: true
                    open: view.selectingEmbeddingsLocation
                    onChosen: location => { if (FileImport.succeeded(location)) view.model.embeddingsLocation = location }
                    onClosed: view.selectingEmbeddingsLocation = false
                }
            }

            FormSection {
                objectName: "guidanceSection"
                enabled: view.model.usesCpuAndGPU

                CheckBox {
                    objectName: "disableCfgToggle"
                    text: "Disable classifier free guidance"
                    checked: view.model.disableCfg
                    onToggled: view.model.disableCfg = checked
                }
                NoteLabel {
                    objectName: "guidanceNote"
                    text: "Disables CFG, this is needed to convert models with LCM LoRA"
                }
            }

            LoRASection { loras: view.model.loRAsToMerge }

            Item { implicitHeight: 0 }
        }
    }
}
