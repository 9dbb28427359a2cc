import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

// Every conversion screen at the narrowest detail column the window allows
// (an 800 px window with the sidebar dragged to its widest), with every
// optional row shown: no control or text may lie outside the visible area.
Item {
    id: root
    width: 400
    height: 500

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
        name: "FormLayout"
        when: windowShown

        function initTestCase() {
            Desktop.dryRun = true
            testSupport.setCompressionSupported(true)
        }

        function cleanupTestCase() {
            testSupport.setCompressionSupported(undefined)
        }

        // Everything a user reads or operates: named controls and texts.
        function checkedItems(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible || child.width <= 0 || child.height <= 0)
                    continue
                const isText = typeof child.text === "string" && child.wrapMode !== undefined
                if (child.objectName !== "" || isText)
                    found.push(child)
                checkedItems(child, found)
            }
            return found
        }

        function describe(item) {
            return (item.objectName || String(item)) + (typeof item.text === "string" ? " \"" + item.text + "\"" : "")
        }

        function verifyInside(harness, formName) {
            const page = findChild(harness.screen, formName)
            verify(page, "no form " + formName)
            const flickable = page.contentItem
            const lowerSections = findChild(page, "lowerSections")
            if (lowerSections)
                tryVerify(() => lowerSections.status === Loader.Ready)
            tryVerify(() => !isPolishScheduled(findChild(page, "formColumn")))
            wait(50)
            const items = checkedItems(findChild(page, "formColumn"), [])
            verify(items.length > 10)
            for (const item of items) {
                const box = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
                verify(box.x >= -0.5 && box.x + box.width <= flickable.width + 0.5,
                       describe(item) + " spans " + box.x + " to " + (box.x + box.width)
                       + " of a " + flickable.width + " px view")
            }
            // The header keeps the whole title and every tool.
            const title = findChild(harness.screen, "screenTitle")
            verify(!title.truncated, "the title is cut: " + title.text)
            for (const name of ["destinationButton", "startButton"]) {
                const tool = findChild(harness.screen, name)
                const box = tool.mapToItem(harness.screen, 0, 0, tool.width, tool.height)
                verify(box.x >= 0 && box.x + box.width <= harness.screen.width, name + " leaves the header")
            }
        }

        function test_modelFormFitsTheNarrowestColumn() {
            const harness = createTemporaryObject(modelHarness, root)
            const workflow = harness.workflow
            workflow.origin = Options.ModelOrigin.checkpoint
            workflow.checkpointLocation = testSupport.temporaryFolder()
            workflow.computeUnits = Options.ComputeUnits.cpuAndNeuralEngine
            workflow.outputSize = Options.OutputSize.custom
            workflow.loadEmbeddings = true
            workflow.embeddingsLocation = testSupport.temporaryFolder()
            workflow.loRAsToMerge.append(testSupport.temporaryFolder())
            verifyInside(harness, "modelForm")
            workflow.origin = Options.ModelOrigin.huggingface
            workflow.huggingfaceIdentifier = "stabilityai/stable-diffusion-2-1-base"
            workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            verifyInside(harness, "modelForm")
        }

        function sameRow(first, second) {
            const a = first.mapToItem(null, 0, 0)
            const b = second.mapToItem(null, 0, 0)
            return Math.abs(a.y - b.y) < 1 && a.x < b.x
        }

        // The gap from the first item's right edge to the second's left edge.
        function gap(first, second) {
            const a = first.mapToItem(null, 0, 0, first.width, first.height)
            return second.mapToItem(null, 0, 0).x - (a.x + a.width)
        }

        function stackedUnder(upper, lower) {
            const a = upper.mapToItem(null, 0, 0, upper.width, upper.height)
            const b = lower.mapToItem(null, 0, 0)
            return Math.abs(a.x - b.x) < 1 && b.y >= a.y + a.height
        }

        // A form laid out wide and then narrowed (the sidebar dragged wider)
        // reflows like one laid out narrow, and back: pairs that fit the width
        // sit side by side, packed from the left with the usual gap, and a row
        // that does not fit stacks.
        function test_modelFormReflowsBothWays() {
            const harness = createTemporaryObject(modelHarness, root)
            harness.anchors.fill = undefined
            harness.height = root.height
            harness.width = 860
            harness.workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            harness.workflow.outputSize = Options.OutputSize.custom
            const item = name => findChild(harness.screen, name)
            const pairs = [["convertUnetToggle", "chunkUnetToggle"], ["customWidthField", "customHeightField"]]
            const sideBySide = () => pairs.every(pair => sameRow(item(pair[0]), item(pair[1])))
            tryVerify(sideBySide, 2000, "pairs stacked in a wide form")
            tryVerify(() => !isPolishScheduled(findChild(harness.screen, "formColumn")))
            const rowGap = Theme.spacing * 1.5
            for (const pair of pairs.concat([["conditioningLabel", "conditioningPicker"]]))
                fuzzyCompare(gap(item(pair[0]), item(pair[1])), rowGap, 0.5, pair.join(" to "))
            // A child that fills its row still pushes the trailing button to the form's edge.
            const lowerSections = item("lowerSections")
            tryVerify(() => lowerSections.status === Loader.Ready)
            const button = item("selectEmbeddingsButton")
            const section = item("textualInversionSection")
            tryVerify(() => Math.abs(button.mapToItem(section, button.width, 0).x - section.width) < 1,
                      2000, "the trailing button left the form's right edge")

            harness.width = root.width
            verifyInside(harness, "modelForm")
            verify(stackedUnder(item("conditioningLabel"), item("conditioningPicker")),
                   "the conditioning row did not stack in a narrow form")
            harness.width = 860
            tryVerify(sideBySide, 2000, "pairs stayed stacked once the form was wide again")
            tryVerify(() => Math.abs(gap(item("conditioningLabel"), item("conditioningPicker")) - rowGap) < 1,
                      2000, "the conditioning row did not pack again")
        }

        function test_controlNetFormFitsTheNarrowestColumn() {
            const harness = createTemporaryObject(controlNetHarness, root)
            harness.workflow.origin = Options.ModelOrigin.diffusers
            harness.workflow.diffusersLocation = testSupport.temporaryFolder()
            harness.workflow.computeUnits = Options.ComputeUnits.cpuAndGPU
            harness.workflow.outputSize = Options.OutputSize.custom
            verifyInside(harness, "controlNetForm")
        }

        function test_adapterFormFitsTheNarrowestColumn() {
            const harness = createTemporaryObject(adapterHarness, root)
            harness.workflow.huggingfaceIdentifier = "TencentARC/t2iadapter_canny_sd15v2"
            harness.workflow.computeUnits = Options.ComputeUnits.all
            verifyInside(harness, "adapterForm")
        }
    }
}
