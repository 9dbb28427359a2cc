import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: viewComponent
        LogView {
            width: root.width
            height: root.height
        }
    }

    // LogLevel's keys are lower case, which QML cannot look up by name.
    readonly property int progressLevel: 4

    // Pasting reads the clipboard back.
    TextEdit {
        id: pasteTarget
    }

    TestCase {
        name: "LogView"
        when: windowShown

        function init() {
            Logger.clear()
        }

        function createView() {
            const view = createTemporaryObject(viewComponent, root)
            verify(view)
            return view
        }

        function logLines(prefix, count) {
            for (let i = 0; i < count; ++i)
                Logger.log(prefix + " " + i)
        }

        function lastRowVisible(view) {
            const list = view.list
            const row = list.itemAtIndex(list.count - 1)
            return row !== null && row.y >= list.contentY && row.y + row.height <= list.contentY + list.height + 0.5
        }

        function rowCentre(view, row, offset) {
            const item = view.list.itemAtIndex(row)
            const rect = view.rectangleInRow(item, offset)
            return Qt.point(rect.x + 1, item.y - view.list.contentY + rect.y + rect.height / 2)
        }

        function test_emptyLogShowsTheEmptyState() {
            const view = createView()
            verify(findChild(view, "emptyLogState").visible)
            verify(!findChild(view, "logContent").visible)
            compare(findChild(view, "emptyLogLabel").text, "Log is empty")
            compare(findChild(view, "emptyLogSymbol").status, Image.Ready)
            verify(!findChild(view, "clearLogButton").enabled)
            verify(findChild(view, "stickToBottomToggle").checked)
        }

        // The model fills a first screen a few rows a frame only if it knows
        // how many rows the screen holds.
        function test_tellsItsRowsHowManyFitOnScreen() {
            const view = createView()
            logLines("line", 200)
            // The first screen fills a few rows a frame: the end is shown once all are there.
            tryCompare(view.list, "count", 200)
            tryVerify(() => lastRowVisible(view))
            const rowHeight = view.list.itemAtIndex(view.list.count - 1).height
            const fitting = Math.floor(view.list.height / rowHeight)
            verify(view.rows.rowsOnScreen >= fitting, view.rows.rowsOnScreen + " < " + fitting)
            verify(view.rows.rowsOnScreen <= 2 * fitting, view.rows.rowsOnScreen + " > 2 × " + fitting)
        }

        function test_loggedLinesShowAsColouredRows() {
            const view = createView()
            Logger.log("INFO:converter:Converting unet")
            Logger.log("ERROR:tool:Failed")
            Logger.append("Running 50%", root.progressLevel)
            Logger.append("Running 60%", root.progressLevel)

            tryCompare(view.list, "count", 3)
            verify(!findChild(view, "emptyLogState").visible)
            verify(findChild(view, "logContent").visible)
            verify(findChild(view, "clearLogButton").enabled)
            tryVerify(() => view.list.itemAtIndex(2) !== null)
            const texts = [0, 1, 2].map(row => view.list.itemAtIndex(row).text)
            compare(texts, ["Converting unet", "Failed", "Running 60%"])
            const colours = [0, 1, 2].map(row => String(view.list.itemAtIndex(row).color))
            verify(colours[0] !== colours[1] && colours[1] !== colours[2], colours)
        }

        function test_clearButtonEmptiesTheLog() {
            const view = createView()
            Logger.log("first")
            const button = findChild(view, "clearLogButton")
            tryVerify(() => button.enabled)

            mouseClick(button)

            verify(Logger.isEmpty)
            compare(view.list.count, 0)
            verify(findChild(view, "emptyLogState").visible)
            verify(!button.enabled)

            Logger.log("next")
            tryCompare(view.list, "count", 1)
            verify(findChild(view, "logContent").visible)
        }

        function test_stickToBottomFollowsNewLines() {
            const view = createView()
            logLines("line", 200)
            // The first screen fills a few rows a frame: the end is shown once all are there.
            tryCompare(view.list, "count", 200)
            tryVerify(() => lastRowVisible(view))

            // Scrolling by hand leaves the toggle on; the next line brings the end back.
            mouseWheel(findChild(view, "logSelectionArea"), 50, 50, 0, 480)
            tryVerify(() => !lastRowVisible(view))
            verify(view.stickToBottom)
            Logger.log("one more")
            tryVerify(() => lastRowVisible(view))
            compare(view.list.itemAtIndex(view.list.count - 1).text, "one more")

            Logger.append("progress 1%", root.progressLevel)
            Logger.append("progress 2%", root.progressLevel)
            tryVerify(() => lastRowVisible(view) && view.list.itemAtIndex(view.list.count - 1).text === "progress 2%")
        }

        function test_toggleOffHoldsThePositionAndOnJumpsToTheEnd() {
            const view = createView()
            logLines("line", 200)
            // The first screen fills a few rows a frame: the end is shown once all are there.
            tryCompare(view.list, "count", 200)
            tryVerify(() => lastRowVisible(view))
            const toggle = findChild(view, "stickToBottomToggle")

            mouseClick(toggle)
            verify(!view.stickToBottom)
            view.list.contentY = view.list.originY + 300
            logLines("later", 50)
            wait(50)
            compare(view.list.contentY, view.list.originY + 300)
            verify(!lastRowVisible(view))

            mouseClick(toggle)
            verify(view.stickToBottom)
            tryVerify(() => lastRowVisible(view))
        }

        // Any running animation keeps the window drawing frame after frame,
        // whether or not anything on it changes. What starts as a view opens
        // over a log (the jump to its end takes a step) ends within a tenth of
        // a second of animation time; the scroll bar, shown by a scroll, fades
        // and leaves nothing running either.
        function test_settledLogRunsNoAnimation() {
            logLines("line", 200)
            const view = createView()
            tryVerify(() => lastRowVisible(view))
            // Handles the calls queued by the animations that started.
            wait(0)
            const opened = testSupport.animationTime()
            tryVerify(() => testSupport.runningAnimations() === 0 || testSupport.animationTime() - opened >= 100)
            compare(testSupport.runningAnimations(), 0)
            // Animation time stands still once nothing runs: an animation that
            // ended between two checks still shows in what passed.
            verify(testSupport.animationTime() - opened < 100, "animated for too long after opening")

            const handle = findChild(view, "logScrollBar").contentItem
            mouseWheel(findChild(view, "logSelectionArea"), 50, 50, 0, 480)
            tryVerify(() => handle.opacity > 0)
            tryCompare(handle, "opacity", 0)
            compare(testSupport.runningAnimations(), 0)
        }

        function test_opensAtTheEndOfALongLog() {
            logLines("line", 300)
            const view = createView()
            tryVerify(() => lastRowVisible(view))
            compare(view.list.itemAtIndex(view.list.count - 1).text, "line 299")
        }

        function test_selectAllAndCopyWithTheKeyboard() {
            const view = createView()
            Logger.log("first")
            Logger.log("WARNING:tool:second")
            tryVerify(() => view.list.itemAtIndex(1) !== null)

            keySequence(StandardKey.SelectAll)
            compare(view.rows.selection.selectedText(), "first\nsecond")
            // Each row paints its own part of the selection.
            tryCompare(view.list.itemAtIndex(0), "selectedText", "first")
            tryCompare(view.list.itemAtIndex(1), "selectedText", "second")

            keySequence(StandardKey.Copy)
            pasteTarget.clear()
            pasteTarget.paste()
            compare(pasteTarget.text, "first\nsecond")
        }

        function test_dragSelectsAcrossRows() {
            const view = createView()
            Logger.log("alpha beta")
            Logger.log("gamma delta")
            Logger.log("epsilon")
            tryVerify(() => view.list.itemAtIndex(2) !== null)
            const area = findChild(view, "logSelectionArea")
            const from = rowCentre(view, 0, 6)
            const to = rowCentre(view, 1, 5)

            mousePress(area, from.x, from.y)
            mouseMove(area, to.x, to.y)
            mouseRelease(area, to.x, to.y)

            compare(view.rows.selection.selectedText(), "beta\ngamma")
            tryCompare(view.list.itemAtIndex(0), "selectedText", "beta")
            tryCompare(view.list.itemAtIndex(1), "selectedText", "gamma")
            compare(view.list.itemAtIndex(2).selectedText, "")

            // Dragging back up unpaints the row the pointer left.
            const back = rowCentre(view, 0, 8)
            mousePress(area, from.x, from.y)
            mouseMove(area, back.x, back.y)
            mouseRelease(area, back.x, back.y)
            compare(view.rows.selection.selectedText(), "be")
            tryCompare(view.list.itemAtIndex(1), "selectedText", "")
        }

        function test_contextMenuCopiesAndSelectsAll() {
            const view = createView()
            Logger.log("only line")
            tryVerify(() => view.list.itemAtIndex(0) !== null)
            const area = findChild(view, "logSelectionArea")
            const menu = findChild(view, "logContextMenu")
            const copyItem = findChild(menu, "copyLogMenuItem")
            const selectAllItem = findChild(menu, "selectAllLogMenuItem")

            mouseClick(area, 20, 5, Qt.RightButton)
            tryVerify(() => menu.opened)
            verify(!copyItem.enabled)
            mouseClick(selectAllItem)
            compare(view.rows.selection.selectedText(), "only line")

            mouseClick(area, 20, 5, Qt.RightButton)
            tryVerify(() => menu.opened)
            verify(copyItem.enabled)
            mouseClick(copyItem)
            pasteTarget.clear()
            pasteTarget.paste()
            compare(pasteTarget.text, "only line")
        }
    }
}
