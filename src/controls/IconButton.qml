import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brevanto

// A button that shows only a system symbol; its tool tip doubles as the name
// assistive technology reads.
ToolButton {
    id: root

    property string symbol
    property string toolTip

    display: T.AbstractButton.IconOnly
    icon.source: SymbolIcons.source(root.symbol)
    icon.color: root.enabled ? root.palette.buttonText : root.palette.mid
    icon.width: 16
    icon.height: 16
    focusPolicy: Theme.tabFocus

    T.ToolTip.text: root.toolTip
    T.ToolTip.visible: root.hovered && root.toolTip !== ""
    T.ToolTip.delay: 500
    Accessible.name: root.toolTip
}
