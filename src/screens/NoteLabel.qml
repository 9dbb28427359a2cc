import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An explanatory note under a control: small, secondary, wrapping.
Label {
    color: palette.placeholderText
    font.pixelSize: 11
    wrapMode: Text.Wrap
    leftPadding: 5
    rightPadding: 5
    Layout.fillWidth: true
}
