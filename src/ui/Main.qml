import QtQuick
import QtQuick.Controls
import Brevanto
import Brevanto.Backend

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Brevanto Model Converter"
    width: 1000
    height: 680
    minimumWidth: 800
    minimumHeight: 500
    visible: true

    Label {
        anchors.centerIn: parent
        text: "Brevanto Model Converter"
    }
}
