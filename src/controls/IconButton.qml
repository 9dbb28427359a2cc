import QtQuick
import QtQuick.Controls
import Brevanto

// A button that shows only a system symbol; its tool tip doubles as the name
// assistive technology reads.
ToolButton {
    id: root

    property string symbol
    property string toolTip

    display: AbstractButton.IconOnly
    icon.source: SymbolIcons.source(root.symbol)
    icon.color: root.enabled ? root.palette.buttonText : root.palette.mid
    icon.width: 16
    icon.height: 16
    focusPolicy: Qt.StrongFocus

    ToolTip.text: root.toolTip
    ToolTip.visible: root.hovered && root.toolTip !== ""
    ToolTip.delay: 500
    Accessible.name: root.toolTip
}
