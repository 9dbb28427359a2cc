import QtQuick
import Brevanto
import Brevanto.Backend

// Owns the three workflow objects for the life of the window, so settings and a
// running conversion survive switching panels; the screens only observe them.
Item {
    id: detail

    property string selection: "model"
    // A screen asks for another panel (the failure alert's "Show Log").
    signal panelRequested(string panel)
    readonly property alias modelConverter: modelConverter
    readonly property alias adapterConverter: adapterConverter
    readonly property alias controlNetConverter: controlNetConverter
    readonly property alias currentScreen: screenLoader.item

    ConvertModelViewModel { id: modelConverter }
    ConvertT2IAdapterViewModel { id: adapterConverter }
    ConvertControlNetViewModel { id: controlNetConverter }

    // The workflow each conversion panel's screen observes, by panel key.
    readonly property var workflows: ({
        model: modelConverter,
        adapter: adapterConverter,
        controlNet: controlNetConverter
    })

    // A screen is rebuilt each time its panel is selected; its workflow object is not.
    // Screens load by file name so only the shown one's types are loaded, which
    // keeps the others out of start-up.
    Loader {
        id: screenLoader
        objectName: "screenLoader"
        anchors.fill: parent
    }

    Connections {
        target: screenLoader.item
        ignoreUnknownSignals: true
        function onShowLogRequested() { detail.panelRequested("log") }
    }

    function showScreen() {
        const workflow = workflows[detail.selection]
        screenLoader.setSource(Qt.resolvedUrl(Panels.screen(detail.selection)),
                               workflow ? { model: workflow } : {})
    }

    onSelectionChanged: showScreen()
    Component.onCompleted: {
        RunReporter.follow(modelConverter, "model")
        RunReporter.follow(adapterConverter, "adapter")
        RunReporter.follow(controlNetConverter, "controlNet")
        showScreen()
    }
}
