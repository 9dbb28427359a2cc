import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// An explanatory note under a control: small, secondary, wrapping.
Label {
    color: enabled ? Theme.secondaryText : palette.disabled.windowText
    font.pixelSize: Theme.noteFontSize
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
