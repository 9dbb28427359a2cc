import QtQuick
import QtQuick.Controls
import QtTest
import Brevanto
import Brevanto.Backend

Item {
    id: root
    width: 400
    height: 100

    Component {
        id: destinationComponent
        DestinationToolbarButton {}
    }

    SignalSpy {
        id: openSpy
        target: Desktop
        signalName: "openRequested"
    }

    SignalSpy {
        id: chooseSpy
        signalName: "chooseRequested"
    }

    TestCase {
        name: "DestinationToolbarButton"
        when: windowShown

        function initTestCase() {
            Desktop.dryRun = true
        }

        function init() {
            openSpy.clear()
        }

        function test_withoutFolder() {
            const control = createTemporaryObject(destinationComponent, root)
            compare(findChild(control, "destinationButton").text, "Select destination")
            verify(findChild(control, "destinationButton").width >= 200)
            mouseClick(findChild(control, "destinationFolderIcon"))
            compare(openSpy.count, 0)
        }

        function test_withFolder() {
            const folder = "file:///home/u/Converted%20Models"
            const control = createTemporaryObject(destinationComponent, root,
                                                  { outputLocation: folder })
            compare(findChild(control, "destinationButton").text, "Converted Models")
            mouseClick(findChild(control, "destinationFolderIcon"))
            compare(openSpy.count, 1)
            compare(Desktop.path(Desktop.lastOpenedUrl), "/home/u/Converted Models")
        }

        function test_pressingAsksForAFolder() {
            const control = createTemporaryObject(destinationComponent, root)
            chooseSpy.target = control
            mouseClick(findChild(control, "destinationButton"))
            compare(chooseSpy.count, 1)
            compare(openSpy.count, 0)
        }

        function test_hoverShowsDestinationHelp() {
            const control = createTemporaryObject(destinationComponent, root)
            compare(control.ToolTip.text, "Destination")
            verify(!control.ToolTip.visible)
            mouseMove(findChild(control, "destinationButton"))
            tryCompare(control.ToolTip, "visible", true)
        }
    }
}
