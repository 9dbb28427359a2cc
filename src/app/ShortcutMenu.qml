import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// A menu whose items show their action's shortcut at the trailing edge.
Menu {
    id: menu

    delegate: MenuItem {
        id: item

        contentItem: RowLayout {
            spacing: 24

            Label {
                text: item.text.replace("&", "")
                color: item.highlighted ? item.palette.highlightedText : item.palette.windowText
                Layout.fillWidth: true
            }
            Label {
                objectName: "shortcutHint"
                text: item.action ? Desktop.shortcutText(item.action.shortcut) : ""
                color: item.highlighted ? item.palette.highlightedText : Theme.secondaryText
            }
        }
    }
}
