import QtQuick
import QtQuick.Controls
import QtTest
import Brevanto
import Brevanto.Backend

TestCase {
    id: testCase
    name: "Shell"
    when: windowShown

    Component {
        id: mainWindow
        Main {}
    }

    function child(parent, name) {
        const found = findChild(parent, name)
        verify(found, "no item named " + name)
        return found
    }

    // Rows are delegates of the sidebar's list, which findChild does not reach.
    function row(window, panel) {
        const sidebar = child(window, "sidebarLoader").item
        verify(sidebar, "the sidebar is hidden")
        const list = child(sidebar, "panelList")
        tryVerify(() => list.count === 4 && list.itemAtIndex(3) !== null, 3000, "sidebar rows never laid out")
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            if (item && item.objectName === "panelRow_" + panel)
                return item
        }
        fail("no sidebar row for " + panel)
    }

    function clickItem(item) {
        mouseClick(item, item.width / 2, item.height / 2)
    }

    function openWindow() {
        const window = createTemporaryObject(mainWindow, testCase)
        verify(window)
        tryVerify(() => window.visible && window.width > 0)
        return window
    }

    function test_startsOnTheModelPanel() {
        const window = openWindow()
        compare(window.title, "Brevanto Model Converter")
        compare(window.minimumWidth, 800)
        compare(window.minimumHeight, 500)
        compare(window.selection, "model")
        verify(row(window, "model").highlighted)
        verify(!row(window, "log").highlighted)
        const detail = child(window, "detailColumn")
        tryVerify(() => detail.currentScreen && findChild(detail.currentScreen, "screenTitle"))
        compare(findChild(detail.currentScreen, "screenTitle").text, "Convert model")
        // The sidebar starts wide enough for the product name.
        verify(!child(window, "sidebarTitle").truncated, "the sidebar's title is cut")
    }

    function isInside(item, ancestor) {
        for (let node = item; node; node = node.parent) {
            if (node === ancestor)
                return true
        }
        return false
    }

    // Tab goes through the sidebar, then the screen's header, then the form from
    // top to bottom, and the form scrolls so that each control it reaches is seen.
    function test_tabWalksSidebarThenHeaderThenForm() {
        const window = openWindow()
        window.width = 800
        window.height = 500
        window.requestActivate()
        tryVerify(() => window.active, 5000, "the window never became active")
        const sidebar = child(window, "sidebarLoader").item
        const list = child(sidebar, "panelList")
        tryVerify(() => list.activeFocus, 5000, "the panel list never took the focus")
        const detail = child(window, "detailColumn")
        tryVerify(() => detail.currentScreen && findChild(detail.currentScreen, "modelForm"))
        // The form's lower sections, built in slices between frames, must not
        // move the controls while Tab walks over them.
        tryCompare(child(detail.currentScreen, "lowerSections"), "status", Loader.Ready, 5000)
        const header = child(detail.currentScreen, "screenHeader")
        const form = child(detail.currentScreen, "modelForm")
        const flickable = form.contentItem

        const regions = []
        const headerNames = []
        const formItems = []
        for (let presses = 0; presses < 100; ++presses) {
            keyClick(Qt.Key_Tab)
            const item = window.activeFocusItem
            verify(item, "Tab left the window's items")
            if (isInside(item, list))
                break
            const region = isInside(item, sidebar) ? "sidebar" : isInside(item, header) ? "header"
                         : isInside(item, form) ? "form" : "elsewhere: " + item
            if (regions[regions.length - 1] !== region)
                regions.push(region)
            if (region === "header")
                headerNames.push(item.objectName)
            if (region !== "form")
                continue
            const box = item.mapToItem(flickable, 0, 0, item.width, item.height)
            verify(box.y >= -0.5 && box.y + box.height <= flickable.height + 0.5,
                   (item.objectName || item) + " is focused at " + box.y + " outside the "
                   + flickable.height + " px view")
            formItems.push({ item: item, box: item.mapToItem(form.contentItem.contentItem, 0, 0, item.width, item.height) })
        }
        verify(isInside(window.activeFocusItem, list), "Tab never came back to the panel list")
        // The sidebar's buttons may all be hidden; the header and the form may not.
        const expected = regions[0] === "sidebar" ? ["sidebar", "header", "form"] : ["header", "form"]
        compare(regions, expected)
        verify(headerNames.indexOf("destinationButton") >= 0 && headerNames.indexOf("startButton") >= 0,
               "header stops: " + headerNames)
        verify(formItems.length >= 10, formItems.length + " form controls reached")
        for (let i = 1; i < formItems.length; ++i) {
            const before = formItems[i - 1].box
            const after = formItems[i].box
            const sameRow = Math.abs((after.y + after.height / 2) - (before.y + before.height / 2))
                            < Math.min(before.height, after.height) / 2
            verify(sameRow ? after.x > before.x : after.y > before.y,
                   (formItems[i].item.objectName || formItems[i].item) + " follows "
                   + (formItems[i - 1].item.objectName || formItems[i - 1].item) + " out of order")
        }
    }

    function test_sidebarRowsInOrder() {
        const rows = Panels.rows()
        compare(rows.map(row => row.text), ["Model", "T2IAdapter", "ControlNet", "Log"])
        compare(rows.map(row => row.symbol),
                ["shippingbox", "slider.horizontal.3", "point.topleft.down.to.point.bottomright.curvepath", "doc.text.below.ecg"])
        rows.forEach(row => verify(SymbolIcons.source(row.symbol).toString().length > 0))
        compare(rows.map(row => row.screen), ["ConvertModelView.qml", "ConvertT2IAdapterView.qml",
                                              "ConvertControlNetView.qml", "LogView.qml"])
        compare(Panels.screen("no such panel"), "ConvertModelView.qml")
    }

    function test_footButtons() {
        const window = openWindow()
        // No companion application on this machine (it is offered on macOS only),
        // and no update until a check says so: a button not shown is not built.
        const companion = findChild(window, "installCompanionButton")
        compare(!!companion && companion.visible, PlatformWording.offersCompanionApp)
        compare(!!companion, PlatformWording.offersCompanionApp)
        verify(!findChild(window, "updateButton"))
        child(window, "sidebar").showUpdateButton = true
        // Built when first shown, it fades in.
        const updateButton = child(window, "updateButton")
        verify(updateButton.opacity < 1)
        tryVerify(() => updateButton.visible && updateButton.opacity === 1)
        tryVerify(() => updateButton.width >= 168)
        child(window, "sidebar").showUpdateButton = false
        tryVerify(() => !updateButton.visible)
        child(window, "sidebar").showUpdateButton = true
        tryVerify(() => updateButton.visible)
        // The column lays the new button out on a later frame.
        if (PlatformWording.offersCompanionApp)
            tryVerify(() => child(window, "updateButton").y < child(window, "installCompanionButton").y)
    }

    function test_footButtonsOpenTheirPages() {
        Desktop.dryRun = true
        const window = openWindow()
        child(window, "sidebar").showUpdateButton = true
        const updateButton = child(window, "updateButton")
        tryVerify(() => updateButton.opacity === 1 && updateButton.width >= 168)
        clickItem(updateButton)
        compare(String(Desktop.lastOpenedUrl),
                "https://huggingface.co/Brevanto/DudeDODirodiZivadidez/blob/main/BrevantoModelConverter.dmg")
        if (!PlatformWording.offersCompanionApp)
            return
        clickItem(child(window, "installCompanionButton"))
        verify(String(Desktop.lastOpenedUrl).startsWith("macappstore:"), Desktop.lastOpenedUrl)
    }

    function test_runningConversionSurvivesAVisitToTheLog() {
        const window = openWindow()
        const detail = child(window, "detailColumn")
        const converter = detail.modelConverter
        converter.outputLocation = testSupport.temporaryFolder()
        converter.huggingfaceIdentifier = "owner/model"
        converter.start()
        verify(converter.process, converter.error)
        const run = converter.process

        clickItem(row(window, "log"))
        compare(window.selection, "log")
        tryVerify(() => findChild(detail.currentScreen, "clearLogButton"))
        compare(detail.modelConverter, converter)
        compare(converter.process, run)

        clickItem(row(window, "model"))
        tryVerify(() => findChild(detail.currentScreen, "runProgressList"))
        compare(converter.process, run)
        // A screen opened on a running conversion builds its form at the run's end.
        converter.stop()
        tryVerify(() => !converter.process)
        tryVerify(() => findChild(detail.currentScreen, "originSection")?.visible)
        verify(child(detail.currentScreen, "startButton").visible)
        tryVerify(() => !findChild(detail.currentScreen, "runProgressList"))
    }

    function test_showLogInTheFailureAlertSelectsTheLog() {
        const window = openWindow()
        const detail = child(window, "detailColumn")
        const converter = detail.modelConverter
        converter.outputLocation = testSupport.temporaryFolder()
        converter.huggingfaceIdentifier = "owner/model"
        testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "vae_encoder")
        converter.start()
        testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "")
        tryVerify(() => findChild(detail.currentScreen, "failureDialog")?.opened, 20000)
        const showLog = child(detail.currentScreen, "showLogButton")
        tryVerify(() => !isPolishScheduled(showLog.parent))
        clickItem(showLog)
        compare(window.selection, "log")
        tryVerify(() => findChild(detail.currentScreen, "clearLogButton"))
        verify(!converter.showFailure)
    }

    // "Open Log File" is offered for the run the alert is about: a run whose log
    // could not be written offers none, the next run that has one offers it.
    function test_openLogFileFollowsEachRun() {
        const window = openWindow()
        const detail = child(window, "detailColumn")
        const converter = detail.modelConverter
        converter.outputLocation = testSupport.temporaryFolder()
        converter.huggingfaceIdentifier = "owner/model"
        const usualFolder = testSupport.runLogFolder(RunReporter)
        testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "vae_encoder")
        for (const writable of [false, true]) {
            testSupport.setRunLogFolder(RunReporter, writable ? testSupport.temporaryFolder() : testSupport.unwritableFolder())
            converter.start()
            tryVerify(() => findChild(detail.currentScreen, "failureDialog")?.opened, 20000)
            compare(child(detail.currentScreen, "failureLogFileButton").visible, writable)
            clickItem(child(detail.currentScreen, "failureOkButton"))
            tryVerify(() => !findChild(detail.currentScreen, "failureDialog").visible)
        }
        testSupport.setConverterKnob("BREVANTO_STANDIN_FAIL_AT", "")
        testSupport.setRunLogFolder(RunReporter, usualFolder)
    }

    function test_settingsSurviveSwitchingPanels() {
        const window = openWindow()
        const detail = child(window, "detailColumn")
        detail.controlNetConverter.huggingfaceIdentifier = "someone/controlnet"
        clickItem(row(window, "controlNet"))
        tryVerify(() => findChild(detail.currentScreen, "identifierField"))
        clickItem(row(window, "adapter"))
        clickItem(row(window, "controlNet"))
        tryVerify(() => findChild(detail.currentScreen, "identifierField"))
        compare(findChild(detail.currentScreen, "identifierField").text, "someone/controlnet")
    }

    function test_helpAboutShowsVersionAndConverter() {
        const window = openWindow()
        child(window, "aboutAction").trigger()
        const loader = child(window, "aboutLoader")
        tryVerify(() => loader.item && loader.item.opened)
        const about = loader.item
        verify(/^\d+\.\d+\.\d+$/.test(ApplicationInfo.version))
        compare(child(about, "aboutVersion").text, "Version " + ApplicationInfo.version)
        verify(child(about, "aboutConverterPath").text.endsWith("/BrevantoTools"))
        // The test bundle carries the stand-in, and About says so.
        verify(child(about, "aboutConverterDescription").text.includes("stand-in"))
        clickItem(child(about, "aboutOkButton"))
        tryVerify(() => !about.visible)
        // It opens again after closing.
        child(window, "aboutAction").trigger()
        tryVerify(() => about.opened)
        about.close()
        tryVerify(() => !about.visible)
    }

    // The menus are built once the window has drawn, yet their titles read from
    // the start, and a title pressed before that builds them and gets its menu.
    function test_menusAreBuiltAfterTheFirstFrameOrWhenATitleIsPressed() {
        const hidden = createTemporaryObject(mainWindow, testCase, { visible: false })
        verify(hidden)
        const menus = child(hidden, "menusLoader")
        wait(50)
        verify(!menus.item, "the menus were built before any frame")
        compare(["fileMenuTitle", "viewMenuTitle", "helpMenuTitle"].map(name => child(hidden, name).text),
                ["&File", "&View", "&Help"])
        const viewTitle = child(hidden, "viewMenuTitle")
        mousePress(viewTitle)
        verify(menus.item, "a pressed title did not build the menus")
        mouseRelease(viewTitle)
        compare(viewTitle.menu, child(hidden, "viewMenu"))
        compare(viewTitle.menu.title, "&View")

        const window = openWindow()
        tryVerify(() => child(window, "menusLoader").item, 3000, "the menus were never built")
        compare(child(window, "fileMenuTitle").menu, child(window, "fileMenu"))
        compare(child(window, "helpMenuTitle").menu, child(window, "helpMenu"))
        // A click on a title opens its menu.
        const helpMenu = child(window, "helpMenu")
        clickItem(child(window, "helpMenuTitle"))
        tryVerify(() => helpMenu.opened)
        compare(helpMenu.itemAt(0).text, "&About Brevanto Model Converter")
        helpMenu.close()
        tryVerify(() => !helpMenu.visible)
    }

    // The menus' items are built when a menu first opens, yet the shortcuts of
    // their actions work from the start.
    function test_menuShortcutsWorkBeforeAnyMenuOpened() {
        const window = openWindow()
        tryVerify(() => findChild(window, "viewMenu"), 3000, "the menus were never built")
        const viewMenu = child(window, "viewMenu")
        compare(viewMenu.count, 0)
        window.requestActivate()
        tryVerify(() => window.active)
        keySequence("Ctrl+Alt+S")
        tryVerify(() => !window.sidebarVisible)
        keySequence("Ctrl+Alt+S")
        tryVerify(() => window.sidebarVisible)
        compare(viewMenu.count, 0)

        // Opened, the menu shows its action with the shortcut, and only once.
        for (let opening = 0; opening < 2; ++opening) {
            viewMenu.open()
            tryVerify(() => viewMenu.opened)
            compare(viewMenu.count, 1)
            const item = viewMenu.itemAt(0)
            compare(item.text, "Hide Sidebar")
            compare(child(item, "shortcutHint").text, "Ctrl+Alt+S")
            verify(item.width > 0 && item.height > 0)
            viewMenu.close()
            tryVerify(() => !viewMenu.visible)
        }
    }

    // Every item shows its whole title beside its shortcut hint.
    function test_menusAreWideEnoughForTheirItems() {
        const window = openWindow()
        tryVerify(() => child(window, "menusLoader").item, 3000, "the menus were never built")
        for (const name of ["fileMenu", "viewMenu", "helpMenu"]) {
            const menu = child(window, name)
            menu.open()
            tryVerify(() => menu.opened)
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                verify(item.width >= item.implicitWidth,
                       name + ": " + item.text + " is " + item.implicitWidth + " px wide in " + item.width)
            }
            menu.close()
            tryVerify(() => !menu.visible)
        }
    }

    function test_sidebarCanBeHiddenAndShown() {
        const window = openWindow()
        const loader = child(window, "sidebarLoader")
        verify(loader.item)
        window.toggleSidebar()
        verify(!loader.item)
        window.toggleSidebar()
        tryVerify(() => loader.item)
        // A rebuilt sidebar keeps the selection.
        verify(row(window, "model").highlighted)
    }
}
