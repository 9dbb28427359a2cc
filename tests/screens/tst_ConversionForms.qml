import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

// The sections of the conversion forms on real workflow objects: what each
// setting enables or hides, the identifier field, the local source row and
// the LoRA list.
Item {
    id: root
    width: 900
    height: 1400

    // The screen is declared before its workflow so it is destroyed first.
    Component {
        id: modelHarness
        Item {
            readonly property alias screen: screen
            readonly property alias workflow: workflow
            anchors.fill: parent
            ConvertModelView { id: screen; anchors.fill: parent; model: workflow }
            ConvertModelViewModel { id: workflow }
        }
    }
    Component {
        id: controlNetHarness
        Item {
            readonly property alias screen: screen
            readonly property alias workflow: workflow
            anchors.fill: parent
            ConvertControlNetView { id: screen; anchors.fill: parent; model: workflow }
            ConvertControlNetViewModel { id: workflow }
        }
    }
    Component {
        id: adapterHarness
        Item {
            readonly property alias screen: screen
            readonly property alias workflow: workflow
            anchors.fill: parent
            ConvertT2IAdapterView { id: screen; anchors.fill: parent; model: workflow }
            ConvertT2IAdapterViewModel { id: workflow }
        }
    }

    // Something to drag over the local source row.
    Rectangle {
        id: draggedFile
        width: 10
        height: 10
        Drag.keys: ["text/uri-list"]
    }

    TestCase {
        id: testCase
        name: "ConversionForms"
        when: windowShown

        // A model screen from the shared store's defaults for the settings these tests read.
        function modelScreen() {
            const harness = createTemporaryObject(modelHarness, root)
            const workflow = harness.workflow
            workflow.origin = Options.ModelOrigin.huggingface
            workflow.huggingfaceIdentifier = "owner/model"
            workflow.computeUnits = Options.ComputeUnits.cpuAndNeuralEngine
            workflow.outputSize = Options.OutputSize.variable
            workflow.selectAll()
            workflow.chunkUnet = false
            workflow.loadEmbeddings = false
            workflow.embeddingsLocation = ""
            // Built in slices between frames: an item found while they are
            // being built may not be in its section yet, nor follow its state.
            tryCompare(child(harness.screen, "lowerSections"), "status", Loader.Ready, 5000)
            return harness
        }

        // The model form's lower sections arrive a moment after the form.
        function child(parent, name) {
            tryVerify(() => findChild(parent, name), 5000, "no item named " + name)
            return findChild(parent, name)
        }

        function click(button) {
            tryVerify(() => !isPolishScheduled(button.parent))
            mouseClick(button)
        }

        function test_computeUnitsDecideWhatIsAvailable_data() {
            return [
                { tag: "CPU and Neural Engine", units: Options.ComputeUnits.cpuAndNeuralEngine, gpu: false },
                { tag: "CPU and GPU", units: Options.ComputeUnits.cpuAndGPU, gpu: true },
                { tag: "CPU only", units: Options.ComputeUnits.cpuOnly, gpu: false },
                { tag: "All", units: Options.ComputeUnits.all, gpu: false },
            ]
        }

        function test_computeUnitsDecideWhatIsAvailable(data) {
            const harness = modelScreen()
            const screen = harness.screen
            harness.workflow.outputSize = Options.OutputSize.custom
            mouseClick(child(screen, "computeUnitsPicker_segment_" + data.units))
            compare(harness.workflow.computeUnits, data.units)

            compare(child(screen, "attentionNote").text, data.gpu ? "Original attention will be used"
                                                                 : "Split einsum attention will be used")
            compare(child(screen, "outputSizePicker").enabled, data.gpu)
            // A custom size chosen earlier stays on show, disabled like the rest.
            verify(child(screen, "customSizeFields").visible)
            compare(child(screen, "customWidthField").enabled, data.gpu)
            compare(child(screen, "outputSizeWarning").visible, !data.gpu)
            compare(child(screen, "outputSizeWarning").text, "Only available when using CPU and GPU compute units")

            compare(child(screen, "precisionFullToggle").enabled, data.gpu)
            compare(child(screen, "fullPrecisionWarning").visible, !data.gpu)
            // A warning's symbol is read only once the warning shows.
            for (const name of ["outputSizeWarning", "fullPrecisionWarning"]) {
                const symbol = child(child(screen, name), "warningSymbol")
                compare(String(symbol.source) === String(SymbolIcons.source("exclamationmark.triangle")), !data.gpu, name)
                tryCompare(symbol, "status", data.gpu ? Image.Null : Image.Ready, 5000, name)
            }
            compare(child(screen, "fullPrecisionNote").visible, data.gpu)

            compare(child(screen, "disableCfgToggle").enabled, data.gpu)
            // The guidance note stays, only disabled.
            verify(child(screen, "guidanceNote").visible)
        }

        function test_customSizeFieldsOnlyForCustomSize() {
            const harness = modelScreen()
            harness.workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            verify(!child(harness.screen, "customSizeFields").visible)
            tryVerify(() => findChild(harness.screen, "customWidthField") === null)
            mouseClick(child(harness.screen, "outputSizePicker_segment_2"))
            compare(harness.workflow.outputSize, Options.OutputSize.custom)
            verify(child(harness.screen, "customSizeFields").visible)
            verify(child(harness.screen, "customWidthField").visible)
        }

        function test_narrowColumnUsesShortComputeUnitTexts() {
            const harness = createTemporaryObject(controlNetHarness, root)
            harness.workflow.computeUnits = Options.ComputeUnits.cpuAndNeuralEngine
            const full = child(harness.screen, "computeUnitsPicker")
            verify(full.visible)
            // The short texts are not even built while the full ones fit.
            tryVerify(() => findChild(harness.screen, "computeUnitsShortPicker") === null)

            harness.anchors.fill = undefined
            harness.width = 360
            tryVerify(() => findChild(harness.screen, "computeUnitsShortPicker") !== null)
            const compact = child(harness.screen, "computeUnitsShortPicker")
            verify(compact.visible)
            verify(!full.visible)
            compare(child(compact, "computeUnitsShortPicker_segment_0").text, "CPU & NE")
            compare(child(compact, "computeUnitsShortPicker_segment_0").modelData.toolTip, "CPU and Neural Engine")
            mouseClick(child(compact, "computeUnitsShortPicker_segment_1"))
            compare(harness.workflow.computeUnits, Options.ComputeUnits.cpuAndGPU)

            harness.width = root.width
            tryVerify(() => findChild(harness.screen, "computeUnitsShortPicker") === null)
            verify(full.visible)
        }

        function test_chunkUnetAndConditioning_data() {
            return [
                { tag: "Unet, NE, variable", unet: true, units: Options.ComputeUnits.cpuAndNeuralEngine,
                  size: Options.OutputSize.variable, chunk: true },
                { tag: "Unet, GPU, variable", unet: true, units: Options.ComputeUnits.cpuAndGPU,
                  size: Options.OutputSize.variable, chunk: false },
                { tag: "Unet, GPU, default", unet: true, units: Options.ComputeUnits.cpuAndGPU,
                  size: Options.OutputSize.default_, chunk: true },
                { tag: "Unet, GPU, custom", unet: true, units: Options.ComputeUnits.cpuAndGPU,
                  size: Options.OutputSize.custom, chunk: true },
                { tag: "no Unet", unet: false, units: Options.ComputeUnits.cpuAndNeuralEngine,
                  size: Options.OutputSize.default_, chunk: false },
            ]
        }

        function test_chunkUnetAndConditioning(data) {
            const harness = modelScreen()
            const workflow = harness.workflow
            workflow.computeUnits = data.units
            workflow.outputSize = data.size
            workflow.convertUnet = data.unet
            compare(child(harness.screen, "chunkUnetToggle").enabled, data.chunk)
            compare(child(harness.screen, "conditioningPicker").enabled, data.unet)
            // Without the Unet the other modules still make the screen ready.
            verify(child(harness.screen, "startButton").enabled)
        }

        function test_selectNoneAndAllLeaveChunkingAlone() {
            const harness = modelScreen()
            const workflow = harness.workflow
            const toggles = ["convertUnetToggle", "convertTextEncoderToggle", "convertVaeEncoderToggle",
                             "convertVaeDecoderToggle", "convertSafetyCheckerToggle"]
            workflow.chunkUnet = true
            mouseClick(child(harness.screen, "selectNoneButton"))
            compare(toggles.map(name => child(harness.screen, name).checked), [false, false, false, false, false])
            verify(workflow.chunkUnet)
            verify(!child(harness.screen, "startButton").enabled)

            workflow.chunkUnet = false
            mouseClick(child(harness.screen, "selectAllButton"))
            compare(toggles.map(name => child(harness.screen, name).checked), [true, true, true, true, true])
            verify(!workflow.chunkUnet)
            verify(child(harness.screen, "startButton").enabled)

            mouseClick(child(harness.screen, "convertSafetyCheckerToggle"))
            verify(!workflow.convertSafetyChecker)
        }

        function test_textualInversion_data() {
            const folder = "file:///tmp/My Embeddings"
            return [
                { tag: "text encoder off", encoder: false, load: true, location: folder,
                  enabled: false, selectEnabled: false, note: false },
                { tag: "loading off", encoder: true, load: false, location: folder,
                  enabled: true, selectEnabled: false, note: false },
                { tag: "no folder yet", encoder: true, load: true, location: "",
                  enabled: true, selectEnabled: true, note: false },
                { tag: "folder chosen", encoder: true, load: true, location: folder,
                  enabled: true, selectEnabled: true, note: true },
            ]
        }

        function test_textualInversion(data) {
            const harness = modelScreen()
            const workflow = harness.workflow
            workflow.convertTextEncoder = data.encoder
            workflow.loadEmbeddings = data.load
            workflow.embeddingsLocation = data.location
            const section = child(harness.screen, "textualInversionSection")
            compare(section.enabled, data.enabled)
            compare(section.opacity, data.enabled ? 1 : 0.4)
            compare(child(harness.screen, "selectEmbeddingsButton").enabled, data.selectEnabled)
            compare(child(harness.screen, "embeddingsNote").visible, data.note)
            if (data.note)
                compare(child(harness.screen, "embeddingsPath").text, "/tmp/My Embeddings")
        }

        function test_embeddingsChooserStoresFolder() {
            const harness = modelScreen()
            harness.workflow.loadEmbeddings = true
            mouseClick(child(harness.screen, "selectEmbeddingsButton"))
            const chooser = child(harness.screen, "embeddingsFolderDialog")
            verify(chooser.visible)
            const folder = testSupport.temporaryFolder()
            chooser.place(folder, "")
            chooser.accept()
            compare(harness.workflow.embeddingsLocation, folder)
            verify(!chooser.visible)
        }

        function test_identifierFieldFollowsTyping() {
            const harness = createTemporaryObject(adapterHarness, root)
            const workflow = harness.workflow
            workflow.huggingfaceIdentifier = ""
            const field = child(harness.screen, "identifierField")
            compare(field.placeholderText, "T2IAdapter version")
            const copy = child(harness.screen, "copyIdentifierButton")
            verify(!copy.enabled)
            verify(!child(harness.screen, "startButton").enabled)

            mouseClick(field)
            keyClick(Qt.Key_A)
            compare(workflow.huggingfaceIdentifier, "a")
            verify(copy.enabled)
            verify(child(harness.screen, "startButton").enabled)

            keyClick(Qt.Key_Backspace)
            compare(workflow.huggingfaceIdentifier, "")
            verify(!copy.enabled)
            verify(!child(harness.screen, "startButton").enabled)
        }

        function test_copyShowsCopiedForASecond() {
            const harness = createTemporaryObject(adapterHarness, root)
            harness.workflow.huggingfaceIdentifier = "owner/adapter"
            Desktop.copyText("something else")
            // Not built until something is copied.
            verify(!findChild(harness.screen, "copiedPopup"))

            mouseClick(child(harness.screen, "copyIdentifierButton"))
            compare(Desktop.pastedText(), "owner/adapter")
            const popup = child(harness.screen, "copiedPopup")
            verify(popup.visible)
            compare(popup.contentItem.text, "Copied!")
            tryVerify(() => !popup.visible, 2000)
            // Built once, it shows again at the next copy.
            mouseClick(child(harness.screen, "copyIdentifierButton"))
            verify(popup.visible)
        }

        function test_pasteReplacesIdentifierWithPlainText_data() {
            return [
                { tag: "text, kept unchanged", clipboard: "  other/model ", expected: "  other/model " },
                { tag: "empty clipboard", clipboard: "", expected: "owner/model" },
            ]
        }

        function test_pasteReplacesIdentifierWithPlainText(data) {
            const harness = createTemporaryObject(controlNetHarness, root)
            harness.workflow.origin = Options.ModelOrigin.huggingface
            harness.workflow.huggingfaceIdentifier = "owner/model"
            Desktop.copyText(data.clipboard)
            mouseClick(child(harness.screen, "pasteIdentifierButton"))
            compare(harness.workflow.huggingfaceIdentifier, data.expected)
        }

        function test_originPickerSwitchesSource() {
            const harness = createTemporaryObject(controlNetHarness, root)
            const workflow = harness.workflow
            workflow.origin = Options.ModelOrigin.huggingface
            workflow.diffusersLocation = ""
            workflow.checkpointLocation = ""
            verify(child(harness.screen, "identifierField").visible)
            // The local source row is built only for a local origin.
            tryVerify(() => findChild(harness.screen, "localSourceRow") === null)

            mouseClick(child(harness.screen, "originPicker_segment_1"))
            compare(workflow.origin, Options.ModelOrigin.diffusers)
            verify(!child(harness.screen, "identifierField").visible)
            const row = child(harness.screen, "localSourceRow")
            verify(row.visible)
            // Nothing chosen yet: only the chooser button, and nothing to start.
            compare(child(row, "selectLocationButton").text, "Select folder")
            verify(!child(row, "clearLocationButton").visible)
            verify(!child(row, "selectedLocationName").visible)
            verify(!child(harness.screen, "startButton").enabled)

            mouseClick(child(harness.screen, "originPicker_segment_2"))
            compare(child(row, "selectLocationButton").text, "Select checkpoint")

            mouseClick(child(harness.screen, "originPicker_segment_0"))
            verify(child(harness.screen, "identifierField").visible)
            tryVerify(() => findChild(harness.screen, "localSourceRow") === null)
        }

        function test_dropStoresFirstUrlForTheOrigin_data() {
            return [
                { tag: "folder row", origin: Options.ModelOrigin.diffusers, property: "diffusersLocation",
                  name: "first.safetensors" },
                { tag: "checkpoint row", origin: Options.ModelOrigin.checkpoint, property: "checkpointLocation",
                  name: "first.safetensors" },
            ]
        }

        function test_dropStoresFirstUrlForTheOrigin(data) {
            const harness = createTemporaryObject(controlNetHarness, root)
            const workflow = harness.workflow
            workflow.origin = data.origin
            workflow.diffusersLocation = ""
            workflow.checkpointLocation = ""
            const row = child(harness.screen, "localSourceRow")

            let accepted = false
            row.acceptDrop({ hasUrls: true, urls: ["file:///m/first.safetensors", "file:///m/second"],
                             accept: () => accepted = true })
            verify(accepted)
            compare(workflow[data.property], "file:///m/first.safetensors")
            compare(child(row, "selectedLocationName").text, data.name)
            verify(child(row, "clearLocationButton").visible)
            verify(child(harness.screen, "startButton").enabled)

            // A drop that brings no URL is refused and changes nothing.
            accepted = false
            row.acceptDrop({ hasUrls: false, urls: [], accept: () => accepted = true })
            verify(!accepted)
            compare(workflow[data.property], "file:///m/first.safetensors")

            mouseClick(child(row, "clearLocationButton"))
            compare(workflow[data.property], "")
            verify(!child(row, "selectedLocationName").visible)
        }

        // The row's chooser is a folder dialog for diffusers and a file dialog for a
        // checkpoint. The folder it hands back lands in the diffusers location.
        function test_chooserFollowsTheOrigin() {
            const harness = createTemporaryObject(controlNetHarness, root)
            const workflow = harness.workflow
            workflow.origin = Options.ModelOrigin.diffusers
            workflow.diffusersLocation = ""
            let row = child(harness.screen, "localSourceRow")
            mouseClick(child(row, "selectLocationButton"))
            const folderChooser = child(row, "sourceFolderDialog")
            verify(folderChooser.visible)
            const folder = testSupport.temporaryFolder()
            folderChooser.place(folder, "")
            folderChooser.accept()
            compare(workflow.diffusersLocation, folder)
            verify(!folderChooser.visible)
            verify(!row.selecting)

            workflow.origin = Options.ModelOrigin.checkpoint
            workflow.checkpointLocation = ""
            row = child(harness.screen, "localSourceRow")
            mouseClick(child(row, "selectLocationButton"))
            const fileChooser = child(row, "checkpointFileDialog")
            verify(fileChooser.visible)
            verify(!fileChooser.forFolder)
            fileChooser.reject()
            verify(!fileChooser.visible)
            verify(!row.selecting)
            compare(workflow.checkpointLocation, "")
        }

        function test_dragOverRowShowsDropHint() {
            const harness = createTemporaryObject(controlNetHarness, root)
            harness.workflow.origin = Options.ModelOrigin.diffusers
            harness.workflow.diffusersLocation = "file:///m/chosen"
            const row = child(harness.screen, "localSourceRow")
            const hint = child(row, "dropHint")
            verify(!hint.visible)
            verify(child(row, "selectedLocationName").visible)

            const centre = row.mapToItem(root, row.width / 2, row.height / 2)
            draggedFile.x = centre.x
            draggedFile.y = centre.y
            draggedFile.Drag.active = true
            tryVerify(() => hint.visible)
            compare(hint.text, "Drop to use as origin")
            verify(!child(row, "selectedLocationName").visible)
            verify(!child(row, "clearLocationButton").visible)

            draggedFile.x = 0
            draggedFile.y = 0
            draggedFile.Drag.active = false
            tryVerify(() => !hint.visible)
            verify(child(row, "selectedLocationName").visible)
        }

        function loraRows(screen) {
            const list = child(screen, "loraList")
            const rowsNow = () => Array.from({ length: list.count }, (_, i) => list.itemAtIndex(i))
            // Until its transition ends a removed row can still answer for its old place.
            tryVerify(() => rowsNow().every((row, i) => row !== null && row.index === i))
            return rowsNow()
        }

        function ratioField(row) {
            return child(child(row, "loraRatioField"), "valueField")
        }

        function test_loraRowsAddEditAndRemove() {
            const harness = modelScreen()
            const loras = harness.workflow.loRAsToMerge
            const list = child(harness.screen, "loraList")
            compare(list.count, 0)

            loras.append("file:///l/style.safetensors")
            loras.append("file:///l/style.safetensors")
            tryCompare(list, "count", 2)
            let rows = loraRows(harness.screen)
            compare(rows.map(row => child(row, "loraFileName").text), ["style.safetensors", "style.safetensors"])
            compare(rows.map(row => ratioField(row).text), ["1", "1"])

            // Typing a ratio edits that entry only.
            const second = ratioField(rows[1])
            mouseClick(second)
            second.selectAll()
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Return)
            compare(loraRows(harness.screen).map(row => row.mergeRatio), [1, 2])

            loras.append("file:///l/detail.safetensors")
            tryCompare(list, "count", 3)
            loras.setRatio(2, -0.5)
            rows = loraRows(harness.screen)
            compare(rows.map(row => ratioField(row).text), ["1", "2", "-0.5"])

            mouseClick(child(rows[0], "removeLoRAButton"))
            compare(loras.count, 2)
            tryCompare(list, "count", 2)
            rows = loraRows(harness.screen)
            compare(rows.map(row => child(row, "loraFileName").text), ["style.safetensors", "detail.safetensors"])
            compare(rows.map(row => ratioField(row).text), ["2", "-0.5"])
        }

        function test_loraChooserAppendsWithRatioOne() {
            const harness = modelScreen()
            const loras = harness.workflow.loRAsToMerge
            mouseClick(child(harness.screen, "selectLoRAButton"))
            const chooser = child(harness.screen, "loraFileDialog")
            verify(chooser.visible)
            chooser.reject()
            verify(!chooser.visible)
            compare(loras.count, 0)

            // What the chooser hands over when a file is picked, and when it fails.
            const section = child(harness.screen, "loraSection")
            section.addChosen("file:///l/any-file.bin")
            section.addChosen("")
            compare(loras.count, 1)
            const row = loraRows(harness.screen)[0]
            compare(child(row, "loraFileName").text, "any-file.bin")
            compare(ratioField(row).text, "1")
        }
    }
}
