import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Brevanto

// Shown under the options that only the CPU and GPU compute units support.
RowLayout {
    id: warning

    readonly property string text: qsTr("Only available when using CPU and GPU compute units")

    spacing: 6
    Layout.fillWidth: true

    IconImage {
        objectName: "warningSymbol"
        // Read and drawn the first time the warning shows: most sessions never see it.
        source: visible ? SymbolIcons.source("exclamationmark.triangle") : ""
        sourceSize.width: 14
        sourceSize.height: 14
        color: Theme.warning
        Layout.alignment: Text.AlignTop
        Layout.topMargin: 1
    }
    Label {
        text: warning.text
        color: Theme.secondaryText
        font.pixelSize: Theme.noteFontSize
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
