import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The form for converting a full model: its origin, the shared options, and the
// modules, embeddings, guidance and LoRAs that only a model conversion has.
ConversionScreen {
    id: view

    objectName: "convertModelView"
    title: qsTr("Convert model")
    successMessage: qsTr("Model successfully converted")

    form: FormPage {
        objectName: "modelForm"

        OriginSection {
            title: qsTr("Model origin")
            placeholder: qsTr("Model version")
            workflow: view.model
        }
        ComputeUnitsSection { workflow: view.model }
        OutputSizeSection {
            title: qsTr("Output size")
            workflow: view.model
        }

        FormSection {
            objectName: "fullPrecisionSection"
            enabled: view.model.usesCpuAndGPU

            FormCheckBox {
                objectName: "precisionFullToggle"
                text: qsTr("Use full precision")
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
                text: qsTr("Increases fidelity to the original model but will also increase the size of the converted model")
            }
        }

        CompressionSection { workflow: view.model }

        FormSection {
            objectName: "modulesSection"
            title: qsTr("Modules to convert")

            ReflowRow {
                Layout.fillWidth: true

                FormCheckBox {
                    objectName: "convertUnetToggle"
                    text: qsTr("Unet", "model module")
                    checked: view.model.convertUnet
                    onToggled: view.model.convertUnet = checked
                    Layout.preferredWidth: modules.columnWidth
                }
                FormCheckBox {
                    objectName: "chunkUnetToggle"
                    text: qsTr("Chunk Unet", "model module")
                    enabled: view.model.chunkUnetAvailable
                    checked: view.model.chunkUnet
                    onToggled: view.model.chunkUnet = checked
                }
            }

            ReflowRow {
                Layout.fillWidth: true
                // Indented under Unet, which it belongs to.
                Layout.leftMargin: 28
                Layout.bottomMargin: Theme.spacing

                Label {
                    objectName: "conditioningLabel"
                    text: qsTr("Conditioning support")
                    color: view.model.convertUnet ? Theme.secondaryText : palette.disabled.windowText
                    Layout.alignment: Text.AlignVCenter
                }
                SegmentedPicker {
                    objectName: "conditioningPicker"
                    Accessible.name: qsTr("Conditioning support")
                    enabled: view.model.convertUnet
                    model: OptionChoices.conditioningSupports()
                    currentValue: view.model.conditioningSupport
                    onActivated: value => view.model.conditioningSupport = value
                }
            }

            GridLayout {
                id: modules
                // Both checkbox columns as wide as the widest box, so they line up.
                readonly property real columnWidth: Math.max(textEncoderToggle.implicitWidth,
                                                             encoderToggle.implicitWidth, 150)
                columns: 2
                columnSpacing: Theme.spacing * 1.5
                rowSpacing: Theme.spacing
                Layout.fillWidth: true

                FormCheckBox {
                    id: encoderToggle
                    objectName: "convertVaeEncoderToggle"
                    text: qsTr("Encoder", "model module")
                    checked: view.model.convertVaeEncoder
                    onToggled: view.model.convertVaeEncoder = checked
                    Layout.preferredWidth: modules.columnWidth
                }
                FormCheckBox {
                    objectName: "convertVaeDecoderToggle"
                    text: qsTr("Decoder", "model module")
                    checked: view.model.convertVaeDecoder
                    onToggled: view.model.convertVaeDecoder = checked
                }
                FormCheckBox {
                    id: textEncoderToggle
                    objectName: "convertTextEncoderToggle"
                    text: qsTr("Text encoder", "model module")
                    checked: view.model.convertTextEncoder
                    onToggled: view.model.convertTextEncoder = checked
                    Layout.preferredWidth: modules.columnWidth
                }
                FormCheckBox {
                    objectName: "convertSafetyCheckerToggle"
                    text: qsTr("Safety checker", "model module")
                    checked: view.model.convertSafetyChecker
                    onToggled: view.model.convertSafetyChecker = checked
                }
            }

            RowLayout {
                spacing: Theme.spacing
                Layout.alignment: Text.AlignRight

                Button {
                    objectName: "selectAllButton"
                    text: qsTr("Select all")
                    onClicked: view.model.selectAll()
                }
                Button {
                    objectName: "selectNoneButton"
                    text: qsTr("Select none")
                    onClicked: view.model.selectNone()
                }
            }
        }

        // Below the fold in a window of the default size: built once the window
        // has started its first frame, in slices between frames. Named by file,
        // so their types load then too.
        Loader {
            id: lowerSections
            objectName: "lowerSections"
            asynchronous: true
            Layout.fillWidth: true

            function build() { setSource(Qt.resolvedUrl("ModelFormLowerSections.qml"), { workflow: view.model }) }

            FrameStartedOnce {
                targetWindow: lowerSections.Window.window
                onStarted: lowerSections.build()
            }
        }
    }
}
