import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

// The frame the three conversion screens share, driven through real workflow
// objects: runs of the stand-in converter, the toolbar, and the two alerts.
Item {
    id: root
    width: 900
    height: 700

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

    TestCase {
        id: testCase
        name: "ConversionScreens"
        when: windowShown

        function initTestCase() {
            Desktop.dryRun = true
        }

        function harnessFor(kind) {
            const component = { model: modelHarness, controlNet: controlNetHarness, adapter: adapterHarness }[kind]
            return createTemporaryObject(component, root)
        }

        // A screen that can start at once: identifier, output folder, no compression.
        function readyScreen(kind) {
            const harness = harnessFor(kind)
            const workflow = harness.workflow
            if (kind !== "adapter")
                workflow.origin = Options.ModelOrigin.huggingface
            workflow.outputLocation = testSupport.temporaryFolder()
            workflow.huggingfaceIdentifier = "owner/name"
            workflow.computeUnits = Options.ComputeUnits.cpuAndNeuralEngine
            workflow.compression = Options.Compression.fullSize
            return harness
        }

        // Clicks once the button's row has been laid out, so a button that has
        // just been shown is where the click lands.
        function click(button) {
            tryVerify(() => !isPolishScheduled(button.parent))
            mouseClick(button)
        }

        function child(parent, name) {
            const found = findChild(parent, name)
            verify(found, "no item named " + name)
            return found
        }

        function stepRows(screen) {
            const list = child(screen, "runProgressList")
            const rows = []
            for (let i = 0; findChild(list, "stepRow_" + i); ++i)
                rows.push(findChild(list, "stepRow_" + i))
            return rows
        }

        function indicatorOf(row) {
            const ring = findChild(row, "stepProgress")
            const check = findChild(row, "stepCheckmark")
            if (ring.visible && !check.visible)
                return "ring"
            if (check.visible && !ring.visible && String(check.source) === String(SymbolIcons.source("checkmark.circle.fill")))
                return "filled check"
            if (check.visible && !ring.visible && String(check.source) === String(SymbolIcons.source("checkmark.circle")))
                return "outlined check"
            return "unclear"
        }

        function test_runHidesFormBehindStepsAndEndsInSuccess() {
            const harness = readyScreen("controlNet")
            const screen = harness.screen
            const workflow = harness.workflow
            const origin = child(screen, "originSection")
            verify(origin.visible)
            compare(findChild(screen, "runProgressList"), null)
            // A hidden button's symbol is read the first time it shows.
            compare(String(child(screen, "stopButton").icon.source), "")

            mouseClick(child(screen, "startButton"))
            verify(workflow.process)
            const process = workflow.process
            // Before the tool reports anything: a ring without a value, no second
            // line. Its output is read by the event loop, which has not run since
            // the click, so this is the state before any record.
            compare(process.currentStep, process.steps[0])
            verify(!process.hasProgress)
            const rows = stepRows(screen)
            compare(rows.length, 3)
            compare(indicatorOf(rows[0]), "ring")
            compare(child(rows[0], "stepProgress").progress, undefined)
            verify(!child(rows[0], "stepProgressText").visible)
            compare(indicatorOf(rows[1]), "outlined check")

            verify(!origin.visible)
            compare(stepRows(screen).length, process.steps.length)
            compare(process.steps.length, 3)
            verify(child(screen, "stopButton").visible)
            compare(String(child(screen, "stopButton").icon.source), String(SymbolIcons.source("stop.fill")))
            verify(!child(screen, "startButton").visible)
            verify(!child(screen, "destinationButton").visible)

            // In the middle step with progress: one row of each kind. The view is
            // read once the bindings have followed an announcement of the run
            // (its getters may already be ahead), however the output was merged.
            let seen = null
            let announced = null
            const snapshot = () => {
                if (seen !== null)
                    return
                const rows = stepRows(screen)
                const ring = child(rows[1], "stepProgress")
                if (indicatorOf(rows[1]) !== "ring" || ring.progress === undefined)
                    return
                const texts = name => rows.map(row => child(row, name))
                seen = {
                    indicators: rows.map(indicatorOf),
                    ring: ring.progress,
                    percentage: announced.percentage,
                    progressLinesShown: texts("stepProgressText").map(line => line.visible),
                    progressLine: child(rows[1], "stepProgressText").text,
                    progressText: announced.text,
                    title: child(rows[1], "stepTitle").text,
                    times: texts("stepTime").map(label => label.text),
                    firstStepDuration: process.stepDurationTexts[process.steps[0]],
                    runTime: child(screen, "runElapsed").text,
                }
            }
            const onAnnounced = () => {
                announced = { percentage: process.progressPercentage, text: process.progressText }
                Qt.callLater(snapshot)
            }
            process.currentProgressChanged.connect(onAnnounced)
            tryVerify(() => seen !== null, 10000, "the middle step never showed progress")
            process.currentProgressChanged.disconnect(onAnnounced)
            compare(seen.indicators, ["filled check", "ring", "outlined check"])
            compare(seen.ring, seen.percentage)
            compare(seen.progressLinesShown, [false, true, false])
            compare(seen.progressLine, seen.progressText)
            // "<step>.<eta>": the bar's label, a full stop, then what follows the bar.
            verify(/^(Converting|Running) [^:]+\. \d+\/\d+ \[/.test(seen.progressLine), seen.progressLine)
            compare(seen.title, "Convert ControlNet")
            // Times: the finished step's duration, the current step's own time
            // beside its estimate, nothing for the step to come, the run's total.
            const compact = /^(\d+ s|\d+ min \d\d s|\d+ h \d\d min)$/
            compare(seen.times[0], seen.firstStepDuration)
            verify(compact.test(seen.times[0]), seen.times[0])
            // The current step's time ticks each second, so only its form is fixed.
            verify(compact.test(seen.times[1]), seen.times[1])
            compare(seen.times[2], "")
            verify(/^Elapsed (\d+ s|\d+ min \d\d s)$/.test(seen.runTime), seen.runTime)

            tryVerify(() => workflow.process === null, 20000)
            verify(origin.visible)
            tryVerify(() => !findChild(screen, "runProgressList"))
            verify(child(screen, "startButton").visible)
            const success = child(screen, "successDialog")
            tryVerify(() => success.opened)
            compare(child(screen, "successMessage").text, "ControlNet successfully converted")
            compare(child(screen, "revealButton").text,
                    Qt.platform.os === "osx" ? "Reveal in Finder" : "Show in File Manager")

            click(child(screen, "revealButton"))
            compare(Desktop.lastRevealedUrl, workflow.outputLocation + "/owner_name")
            verify(!workflow.showSuccess)
            tryVerify(() => !success.visible)
        }

        // The form waits, hidden, while a run shows its steps, and comes back as
        // it was left: the same items, scrolled where they were, focus on start.
        function test_formKeptAcrossARun() {
            const harness = readyScreen("model")
            const screen = harness.screen
            const workflow = harness.workflow
            tryCompare(child(screen, "lowerSections"), "status", Loader.Ready)
            const page = child(screen, "modelForm").contentItem
            const identifier = child(screen, "identifierField")
            const embeddings = child(screen, "loadEmbeddingsToggle")
            tryVerify(() => page.contentHeight > page.height + 80)
            // Short of the end, so the position is the user's, not the bound's.
            // A busy machine may still be laying the lower sections out: scrolled
            // again until the box stands in view, where the click lands.
            tryVerify(() => {
                page.contentY = page.contentHeight - page.height - 40
                const top = embeddings.mapToItem(page, 0, 0).y
                return top >= 0 && top + embeddings.height <= page.height
            })
            const scrolled = page.contentY
            click(embeddings)
            verify(workflow.loadEmbeddings)

            // A run started while a control of the form holds the focus takes it away.
            embeddings.forceActiveFocus()
            verify(embeddings.activeFocus)
            workflow.start()
            verify(workflow.process)
            verify(!embeddings.visible && !embeddings.activeFocus)
            verify(child(screen, "runProgressList").visible)
            keyClick(Qt.Key_Space)
            identifier.forceActiveFocus()
            verify(!identifier.activeFocus)
            keyClick(Qt.Key_Y)
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = identifier.Window.activeFocusItem
                verify(!focused || !isInside(focused, child(screen, "screenContent")), "Tab reached " + focused)
            }
            mouseClick(embeddings)
            compare(workflow.huggingfaceIdentifier, "owner/name")
            verify(workflow.loadEmbeddings)

            keyClick(Qt.Key_Period, Qt.ControlModifier)
            compare(workflow.process, null)
            verify(identifier.visible && embeddings.visible)
            compare(child(screen, "identifierField"), identifier)
            tryVerify(() => !findChild(screen, "runProgressList"))
            compare(page.contentY, scrolled)
            verify(embeddings.checked)
            // Tab left the focus on the stop button, which the start button replaces.
            verify(child(screen, "startButton").activeFocus)
        }

        function isInside(item, ancestor) {
            for (let each = item; each; each = each.parent) {
                if (each === ancestor)
                    return true
            }
            return false
        }

        // The converter never announces a T2I-Adapter's conversion as a step: once it
        // says what it converts, that row takes the ring from "Initialize", while the
        // current step stays the last one announced.
        function test_adapterRowTakesOverFromInitialize() {
            const harness = readyScreen("adapter")
            harness.workflow.start()
            const process = harness.workflow.process
            verify(process)
            compare(process.steps.map(step => process.stepDescription(step)),
                    ["Initialize", "Convert T2IAdapter", "Clean up"])
            // Passed once a later step is announced: the run may end at once after
            // it, and reach it while an earlier check waits, so the rows are read
            // at that moment.
            let atCleanUp = []
            process.runningStepChanged.connect(() => {
                if (process.runningStep === process.steps[2])
                    atCleanUp = stepRows(harness.screen).map(indicatorOf)
            })
            // The rows show progress as it is announced, at most once a frame, so
            // the text is compared with the last announced one.
            let announcedText = ""
            process.currentProgressChanged.connect(() => announcedText = process.progressText)
            tryVerify(() => process.hasProgress, 10000)
            compare(process.currentStep, process.steps[0])
            const rows = stepRows(harness.screen)
            compare(rows.map(indicatorOf), ["filled check", "ring", "outlined check"])
            tryVerify(() => announcedText !== ""
                            && child(rows[1], "stepProgressText").text === announcedText)
            verify(child(rows[0], "stepTime").text !== "")

            tryVerify(() => atCleanUp.length > 0, 20000)
            compare(atCleanUp, ["filled check", "filled check", "ring"])
            tryVerify(() => harness.workflow.process === null, 20000)
        }

        function test_shortcutsStartOnlyWhenReadyAndStop() {
            const harness = readyScreen("adapter")
            const workflow = harness.workflow
            workflow.huggingfaceIdentifier = ""
            keyClick(Qt.Key_G, Qt.ControlModifier)
            compare(workflow.process, null)
            verify(!workflow.showError)

            workflow.huggingfaceIdentifier = "owner/name"
            keyClick(Qt.Key_G, Qt.ControlModifier)
            verify(workflow.process)
            const finished = signalSpy.createObject(testCase, { target: workflow.process, signalName: "finished" })
            keyClick(Qt.Key_Period, Qt.ControlModifier)
            compare(workflow.process, null)
            verify(child(harness.screen, "originSection").visible)
            // The stopped run ends without reaching its last step: no success.
            tryCompare(finished, "count", 1, 10000)
            verify(!workflow.showSuccess)
        }

        function test_quittingStopsTheDisplayedRun() {
            const harness = readyScreen("adapter")
            harness.workflow.start()
            verify(harness.workflow.process)
            Qt.application.aboutToQuit()
            compare(harness.workflow.process, null)
        }

        function test_outputChooserStoresFolderWithoutStarting() {
            const harness = readyScreen("adapter")
            const workflow = harness.workflow
            workflow.outputLocation = ""
            mouseClick(child(harness.screen, "startButton"))
            verify(workflow.showOutputPicker)
            const chooser = child(harness.screen, "outputFolderDialog")
            verify(chooser.visible)

            const folder = testSupport.temporaryFolder()
            chooser.place(folder, "")
            chooser.accept()
            compare(workflow.outputLocation, folder)
            verify(!workflow.showOutputPicker)
            compare(workflow.process, null)
        }

        // A folder whose name is not valid UTF-8 is refused with an error that
        // names it; the output folder stays as it was.
        function test_outputChooserRefusesAFolderNameThatIsNotUtf8() {
            const harness = readyScreen("adapter")
            const workflow = harness.workflow
            const before = workflow.outputLocation
            workflow.showOutputPicker = true
            const chooser = child(harness.screen, "outputFolderDialog")
            tryVerify(() => chooser.visible)
            const folder = testSupport.nonUtf8Folder()
            chooser.place(folder, "")
            chooser.accept()
            compare(workflow.outputLocation, before)
            const alert = child(harness.screen, "errorDialog")
            tryVerify(() => alert.opened)
            const message = child(harness.screen, "errorMessage").text
            verify(message.indexOf(decodeURIComponent(String(folder).slice(7))) >= 0, message)
            verify(message.indexOf("not valid in the file-name encoding (UTF-8)") >= 0, message)
        }

        function test_errorAlert_data() {
            return [
                { tag: "missing identifier", coreML: false },
                { tag: "missing Core ML compiler", coreML: true },
            ]
        }

        function test_errorAlert(data) {
            const harness = readyScreen("adapter")
            const workflow = harness.workflow
            if (data.coreML) {
                workflow.isCoreMLError = true
                workflow.error = "CoreMLCompiler not available.\nMake sure you have Xcode installed and you run "
                        + "\"sudo xcode-select --switch /Applications/Xcode.app/Contents/Developer/\" on a Terminal."
            } else {
                workflow.huggingfaceIdentifier = ""
                workflow.start()
            }
            const alert = child(harness.screen, "errorDialog")
            tryVerify(() => alert.opened)
            compare(alert.title, "Error")
            compare(child(harness.screen, "errorMessage").text,
                    data.coreML ? workflow.error : "Enter a valid identifier")
            if (data.coreML) {
                // The command reads whole on one line, without scrolling sideways.
                const command = child(alert.contentItem, "alertCommand")
                compare(command.lineCount, 1)
                compare(command.text, "sudo xcode-select --switch /Applications/Xcode.app/Contents/Developer/")
                verify(command.implicitWidth <= child(alert.contentItem, "alertCommandView").width,
                       command.implicitWidth + " px in a " + child(alert.contentItem, "alertCommandView").width + " px block")
            }
            // The Xcode help exists only where Xcode does.
            const xcodeHelp = data.coreML && PlatformWording.offersXcodeHelp
            compare(child(harness.screen, "installXcodeButton").visible, xcodeHelp)
            compare(child(harness.screen, "launchTerminalButton").visible, xcodeHelp)
            verify(child(harness.screen, "errorOkButton").visible)

            click(child(harness.screen, xcodeHelp ? "installXcodeButton" : "errorOkButton"))
            if (xcodeHelp)
                verify(String(Desktop.lastOpenedUrl).endsWith("/xcode/"))
            verify(!workflow.showError)
            compare(workflow.error, "")
            verify(!workflow.isCoreMLError)
            tryVerify(() => !alert.visible)
        }

        function test_aFailedRunIsNamedAndLeadsToTheLog() {
            const harness = readyScreen("adapter")
            const workflow = harness.workflow
            testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "t2i_adapter")
            workflow.start()
            testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "")
            const showLog = signalSpy.createObject(testCase, { target: harness.screen, signalName: "showLogRequested" })

            tryVerify(() => findChild(harness.screen, "failureDialog")?.opened, 20000)
            const alert = child(harness.screen, "failureDialog")
            compare(alert.title, "Conversion failed")
            compare(child(harness.screen, "failureMessage").text, "The converter exited with status 1.")
            const detail = child(harness.screen, "failureDetail")
            compare(detail.text, "Conversion failed: stand-in failure requested at t2i_adapter (BREVANTO_STANDIN_FAIL_AT)")
            verify(detail.readOnly && detail.selectByMouse)
            detail.selectAll()
            compare(detail.selectedText, detail.text)
            verify(!workflow.showSuccess)

            click(child(harness.screen, "showLogButton"))
            compare(showLog.count, 1)
            verify(!workflow.showFailure)
            tryVerify(() => !alert.visible)
        }

        // Typing follows the value at once, without its bounds; starting must
        // first commit it, or "5" would reach the converter.
        function test_startCommitsTheNumberBeingTyped() {
            const harness = readyScreen("model")
            const workflow = harness.workflow
            workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            workflow.outputSize = Options.OutputSize.custom
            const widthField = child(child(harness.screen, "customWidthField"), "valueField")
            mouseClick(widthField)
            keySequence("ctrl+a")
            keyClick(Qt.Key_5)
            compare(workflow.customWidth, 5)

            keyClick(Qt.Key_G, Qt.ControlModifier)
            verify(workflow.process, workflow.error)
            const args = workflow.process.arguments
            compare(args[args.indexOf("--output-w") + 1], "128")
            compare(workflow.customWidth, 128)
            workflow.stop()
        }

        function test_copyCommandFollowsTheStartButton_data() {
            return [{ tag: "model", kind: "model" }, { tag: "ControlNet", kind: "controlNet" },
                    { tag: "T2IAdapter", kind: "adapter" }]
        }

        // Copy Command copies what the start button would run, and only where
        // the start button can run it.
        function test_copyCommandFollowsTheStartButton(data) {
            const harness = readyScreen(data.kind)
            const workflow = harness.workflow
            workflow.huggingfaceIdentifier = "owner/it's mine"
            const copy = child(harness.screen, "copyCommandButton")
            const start = child(harness.screen, "startButton")
            verify(copy.enabled && start.enabled)
            verify(!findChild(harness.screen, "commandCopiedPopup"))

            Desktop.copyText("something else")
            click(copy)
            const copied = Desktop.pastedText()
            compare(copied, workflow.commandLine())
            verify(/BrevantoTools' |BrevantoTools /.test(copied), copied)
            verify(copied.indexOf("'owner/it'\\''s mine'") >= 0, copied)
            const popup = child(harness.screen, "commandCopiedPopup")
            verify(popup.visible)
            compare(popup.contentItem.text, "Copied!")
            tryVerify(() => !popup.visible, 2000)

            workflow.huggingfaceIdentifier = ""
            verify(!start.enabled)
            verify(!copy.enabled)
            Desktop.copyText("unchanged")
            mouseClick(copy)
            compare(Desktop.pastedText(), "unchanged")
            verify(!popup.visible)
        }

        // As starting does, copying first commits a number still being typed.
        function test_copyCommandCommitsTheNumberBeingTyped() {
            const harness = readyScreen("model")
            const workflow = harness.workflow
            workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            workflow.outputSize = Options.OutputSize.custom
            const widthField = child(child(harness.screen, "customWidthField"), "valueField")
            mouseClick(widthField)
            keySequence("ctrl+a")
            keyClick(Qt.Key_5)
            compare(workflow.customWidth, 5)

            click(child(harness.screen, "copyCommandButton"))
            verify(/ --output-w 128( |$)/.test(Desktop.pastedText()), Desktop.pastedText())
            compare(workflow.customWidth, 128)
        }

        function test_revealSelectsConvertedFolder_data() {
            return [
                { tag: "model, Hugging Face", kind: "model", origin: Options.ModelOrigin.huggingface,
                  identifier: "owner/name", expected: "/owner_name" },
                { tag: "ControlNet, diffusers", kind: "controlNet", origin: Options.ModelOrigin.diffusers,
                  diffusers: "file:///m/sd-1.5", expected: "/sd-1.5" },
                { tag: "model, checkpoint", kind: "model", origin: Options.ModelOrigin.checkpoint,
                  checkpoint: "file:///m/model.safetensors", expected: "/model" },
                { tag: "ControlNet, checkpoint missing", kind: "controlNet",
                  origin: Options.ModelOrigin.checkpoint, expected: "" },
                { tag: "T2IAdapter", kind: "adapter", identifier: "a/b/c", expected: "/a_b_c" },
            ]
        }

        function test_revealSelectsConvertedFolder(data) {
            const harness = harnessFor(data.kind)
            const workflow = harness.workflow
            const output = testSupport.temporaryFolder()
            workflow.outputLocation = output
            workflow.huggingfaceIdentifier = data.identifier ?? ""
            if (data.origin !== undefined) {
                workflow.origin = data.origin
                workflow.diffusersLocation = data.diffusers ?? ""
                workflow.checkpointLocation = data.checkpoint ?? ""
            }
            workflow.showSuccess = true
            click(child(harness.screen, "revealButton"))
            compare(String(Desktop.lastRevealedUrl), String(output) + data.expected)
            verify(!workflow.showSuccess)
        }

        // The success alert is built, closed, while a run goes on; a run that
        // succeeds before it is built still shows it at once, whole.
        function test_successAlertReadyDuringRun_data() {
            return [{ tag: "built during the run", endsAtOnce: false },
                    { tag: "run ends at once", endsAtOnce: true }]
        }

        function test_successAlertReadyDuringRun(data) {
            const harness = readyScreen("model")
            const screen = harness.screen
            const workflow = harness.workflow
            compare(findChild(screen, "successDialog"), null)

            mouseClick(child(screen, "startButton"))
            verify(workflow.process)
            if (!data.endsAtOnce) {
                tryVerify(() => findChild(screen, "successDialog") !== null)
                verify(!child(screen, "successDialog").visible)
                verify(workflow.process)
            }
            workflow.showSuccess = true
            const alert = child(screen, "successDialog")
            tryVerify(() => alert.opened)
            compare(child(screen, "successMessage").text, "Model successfully converted")
            click(child(screen, "successOkButton"))
            tryVerify(() => !alert.visible)
            workflow.stop()
            tryVerify(() => workflow.process === null, 10000)
        }

        function test_successWithoutOutputFolderOffersOnlyOk() {
            const harness = harnessFor("model")
            const workflow = harness.workflow
            workflow.outputLocation = ""
            workflow.showSuccess = true
            const alert = child(harness.screen, "successDialog")
            tryVerify(() => alert.opened)
            compare(alert.title, "Success")
            compare(child(harness.screen, "successMessage").text, "Model successfully converted")
            verify(!child(harness.screen, "revealButton").visible)
            click(child(harness.screen, "successOkButton"))
            verify(!workflow.showSuccess)
            tryVerify(() => !alert.visible)
        }

        function test_compressionSectionFollowsSystemSupport_data() {
            return [{ tag: "model", kind: "model" }, { tag: "ControlNet", kind: "controlNet" },
                    { tag: "T2IAdapter", kind: "adapter" }]
        }

        function test_compressionSectionFollowsSystemSupport(data) {
            testSupport.setCompressionSupported(false)
            const without = harnessFor(data.kind)
            verify(!child(without.screen, "compressionSection").visible)
            testSupport.setCompressionSupported(undefined)
            const withSupport = harnessFor(data.kind)
            verify(child(withSupport.screen, "compressionSection").visible)
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }
    }
}
