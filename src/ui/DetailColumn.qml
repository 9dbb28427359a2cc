import QtQuick
import QtQuick.Controls
import Brevanto
import Brevanto.Backend

// Owns the three workflow objects for the life of the window, so settings and a
// running conversion survive switching panels; the screens only observe them.
Item {
    id: detail

    property string selection: "model"
    readonly property alias modelConverter: modelConverter
    readonly property alias adapterConverter: adapterConverter
    readonly property alias controlNetConverter: controlNetConverter
    readonly property alias currentScreen: screenLoader.item

    ConvertModelViewModel { id: modelConverter }
    ConvertT2IAdapterViewModel { id: adapterConverter }
    ConvertControlNetViewModel { id: controlNetConverter }

    // A screen is rebuilt each time its panel is selected; its workflow object is not.
    Loader {
        id: screenLoader
        objectName: "screenLoader"
        anchors.fill: parent
        sourceComponent: {
            switch (detail.selection) {
            case "adapter": return adapterScreen
            case "controlNet": return controlNetScreen
            case "log": return logScreen
            default: return modelScreen
            }
        }
    }

    Component { id: modelScreen; ConvertModelView { model: modelConverter } }
    Component { id: adapterScreen; ConvertT2IAdapterView { model: adapterConverter } }
    Component { id: controlNetScreen; ConvertControlNetView { model: controlNetConverter } }
    Component { id: logScreen; LogView {} }
}
