import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Brevanto

// A check box that looks and behaves as the style's, with the style's check
// mark drawn at build time: the style's own box reads the mark from an image
// file, and that first file read loads every image format plugin, the SVG
// library among them, before the first frame. None of the forms' boxes has a
// third, partial state, so none is drawn.
//   FormCheckBox { text: qsTr("Use full precision"); checked: ...; onToggled: ... }
T.CheckBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6

    indicator: Rectangle {
        id: box

        readonly property color markColor: Qt.darker(control.palette.text, 1.2)

        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        color: control.down ? Fusion.mergedColors(control.palette.base, control.palette.windowText, 85)
                            : control.palette.base
        border.color: control.visualFocus ? Fusion.highlightedOutline(control.palette)
                                          : Qt.lighter(Fusion.outline(control.palette), 1.1)

        // The box's inner shadow along its top edge.
        Rectangle {
            x: 1
            y: 1
            width: box.width - 2
            height: 1
            color: Fusion.topShadow
            visible: control.enabled && !control.down
        }

        ColorImage {
            x: (box.width - width) / 2
            y: (box.height - height) / 2
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: SymbolIcons.checkMarkSource()
            color: Color.transparent(box.markColor, 210 / 255)
            visible: control.checked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
