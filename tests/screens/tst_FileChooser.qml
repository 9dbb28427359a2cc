import QtQuick
import QtQuick.Controls
import QtTest
import Brevanto

// The chooser the window lists itself (the offscreen platform offers no
// desktop dialogs): where it opens, what it shows, what it hands back.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: harnessComponent
        Item {
            property alias chooser: fileChooser
            property var chosen: []
            anchors.fill: parent
            FileChooser {
                id: fileChooser
                dialogName: "testChooser"
                onChosen: location => parent.chosen.push(String(location))
                onClosed: open = false
            }
        }
    }

    TestCase {
        id: testCase
        name: "FileChooser"
        when: windowShown

        // models/ holds a folder that sorts first, the choices, an empty
        // folder, files of three kinds and hidden entries.
        property url fixture
        readonly property var entries: ["models/Alpha/", "models/chosen/", "models/empty/", "models/a.ckpt",
                                        "models/b.safetensors", "models/notes.txt", "models/.cache/",
                                        "models/.hidden.ckpt"]

        function initTestCase() {
            fixture = testSupport.temporaryFolder()
            testSupport.createEntries(fixture, entries)
        }

        function at(path) { return String(fixture) + (path === "" ? "" : "/" + path) }

        function opened(forFolder, choice) {
            const harness = createTemporaryObject(harnessComponent, root)
            const chooser = harness.chooser
            chooser.forFolder = forFolder
            chooser.nameFilters = ["Checkpoint files (*.safetensors *.ckpt)"]
            chooser.location = choice === "" ? "" : at(choice)
            chooser.open = true
            const dialog = findChild(harness, "testChooser")
            verify(dialog, "no chooser")
            verify(findChild(dialog.contentItem, "chooserEntries"), "not the listing chooser")
            tryVerify(() => dialog.opened)
            return { harness: harness, dialog: dialog, list: findChild(dialog.contentItem, "chooserEntries") }
        }

        function pickedName(dialog) { return dialog.pickedIndex >= 0 ? Desktop.fileName(dialog.pickedUrl) : "" }
        function showsFolder(dialog, path, count) {
            return dialog.currentFolder.toString() === at(path) && findChild(dialog.contentItem, "chooserEntries").count === count
        }

        function shownNames(list) {
            const names = []
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                names.push(list.itemAtIndex(i).fileName)
            }
            return names
        }

        // Every text inside an item that is shown.
        function texts(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                if (typeof child.text === "string" && child.text !== "")
                    found.add(child.text)
                texts(child, found)
            }
            return found
        }

        function test_opensAtTheChoiceWithItPicked_data() {
            return [
                { tag: "folder", forFolder: true, choice: "models/chosen", count: 3, picked: "chosen",
                  handed: "models/chosen" },
                { tag: "file", forFolder: false, choice: "models/b.safetensors", count: 5, picked: "b.safetensors",
                  handed: "models/b.safetensors" },
                // The choice is gone: the folder that held it, nothing picked, and a
                // folder chooser chooses the folder shown.
                { tag: "vanished folder", forFolder: true, choice: "models/gone", count: 3, picked: "",
                  handed: "models" },
            ]
        }

        function test_opensAtTheChoiceWithItPicked(data) {
            const shown = opened(data.forFolder, data.choice)
            compare(findChild(shown.dialog.contentItem, "chooserPath").text, Desktop.path(at("models")))
            tryVerify(() => showsFolder(shown.dialog, "models", data.count))
            const highlighted = []
            for (let i = 0; i < shown.list.count; ++i) {
                if (shown.list.itemAtIndex(i).highlighted)
                    highlighted.push(shown.list.itemAtIndex(i).fileName)
            }
            compare(highlighted, data.picked === "" ? [] : [data.picked])
            compare(pickedName(shown.dialog), data.picked)
            mouseClick(findChild(shown.dialog.footer, "chooserOpenButton"))
            compare(shown.harness.chosen, [at(data.handed)])
            tryVerify(() => !shown.dialog.visible)
        }

        // Each opening starts again at the choice, whatever was picked before.
        function test_reopensAtTheChoice() {
            const shown = opened(true, "models/chosen")
            tryVerify(() => showsFolder(shown.dialog, "models", 3))
            mouseClick(shown.list.itemAtIndex(0))
            compare(pickedName(shown.dialog), "Alpha")
            shown.dialog.reject()
            tryVerify(() => !shown.harness.chooser.open)
            shown.harness.chooser.open = true
            tryVerify(() => shown.dialog.opened)
            compare(pickedName(shown.dialog), "chosen")
        }

        // Names only: no sizes or dates, for folders or files. The checkpoint
        // filter keeps the folders; "All files" shows the rest.
        function test_entriesShowTheirNamesOnly() {
            const files = opened(false, "models/a.ckpt")
            tryVerify(() => showsFolder(files.dialog, "models", 5))
            compare(shownNames(files.list), ["Alpha", "chosen", "empty", "a.ckpt", "b.safetensors"])
            for (let i = 0; i < files.list.count; ++i) {
                const entry = files.list.itemAtIndex(i)
                compare(Array.from(texts(entry, new Set())), [entry.fileName])
            }
            const filter = findChild(files.dialog.footer, "chooserFilterPicker")
            verify(filter.visible)
            compare(filter.model, ["Checkpoint files (*.safetensors *.ckpt)", "All files (*)"])
            filter.currentIndex = 1
            tryVerify(() => showsFolder(files.dialog, "models", 6))
            compare(shownNames(files.list), ["Alpha", "chosen", "empty", "a.ckpt", "b.safetensors", "notes.txt"])
            files.dialog.reject()

            const folders = opened(true, "models/chosen")
            tryVerify(() => showsFolder(folders.dialog, "models", 3))
            compare(shownNames(folders.list), ["Alpha", "chosen", "empty"])
            verify(!findChild(folders.dialog.footer, "chooserFilterPicker").visible)
        }

        // By keyboard alone: into an empty folder, back up with it picked, into
        // it again, and choose it.
        function test_emptyFolderChosenByKeyboard() {
            const shown = opened(true, "models/chosen")
            tryVerify(() => showsFolder(shown.dialog, "models", 3))
            verify(shown.list.activeFocus)
            keyClick(Qt.Key_Down)
            compare(pickedName(shown.dialog), "empty")
            keyClick(Qt.Key_Return)
            tryVerify(() => showsFolder(shown.dialog, "models/empty", 0))
            tryVerify(() => findChild(shown.list, "chooserEmptyNote").visible)
            keyClick(Qt.Key_Backspace)
            tryVerify(() => showsFolder(shown.dialog, "models", 3))
            tryCompare(shown.dialog, "pickedIndex", 2)
            keyClick(Qt.Key_Return)
            tryVerify(() => showsFolder(shown.dialog, "models/empty", 0))
            const open = findChild(shown.dialog.footer, "chooserOpenButton")
            verify(open.enabled)
            open.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(shown.harness.chosen, [at("models/empty")])
        }

        // A file chooser opens a folder picked with Open, and chooses only files.
        function test_fileChooserOpensFoldersAndChoosesFiles() {
            const shown = opened(false, "")
            shown.dialog.place(fixture, "")
            tryVerify(() => showsFolder(shown.dialog, "", 1))
            const open = findChild(shown.dialog.footer, "chooserOpenButton")
            verify(!open.enabled, "Open with nothing picked")
            mouseClick(shown.list.itemAtIndex(0))
            mouseClick(open)
            tryVerify(() => showsFolder(shown.dialog, "models", 5))
            compare(shown.harness.chosen, [])
            const file = shown.list.itemAtIndex(3)
            compare(file.fileName, "a.ckpt")
            // Up, with the folder it leaves picked, and down again.
            mouseClick(findChild(shown.dialog.contentItem, "chooserUpButton"))
            tryVerify(() => showsFolder(shown.dialog, "", 1))
            tryCompare(shown.dialog, "pickedIndex", 0)
            mouseDoubleClickSequence(shown.list.itemAtIndex(0))
            tryVerify(() => showsFolder(shown.dialog, "models", 5))
            mouseDoubleClickSequence(shown.list.itemAtIndex(3))
            compare(shown.harness.chosen, [at("models/a.ckpt")])
        }
    }
}
