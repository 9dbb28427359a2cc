import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// Shown under the options that only the CPU and GPU compute units support.
RowLayout {
    id: warning

    readonly property string text: "Only available when using CPU and GPU compute units"

    spacing: 4
    Layout.leftMargin: 5
    Layout.rightMargin: 5
    Layout.fillWidth: true

    Image {
        source: SymbolIcons.source("exclamationmark.triangle")
        sourceSize.width: 12
        sourceSize.height: 12
        Layout.alignment: Qt.AlignVCenter
    }
    Label {
        text: warning.text
        color: palette.placeholderText
        font.pixelSize: 11
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
