import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Brevanto

// A menu whose items show their action's shortcut at the trailing edge. The
// items for `actions` are built the first time the menu opens, which keeps them
// out of start-up; the actions' shortcuts work from the start all the same.
Menu {
    id: menu

    property list<T.Action> actions
    // The style gives a menu a fixed width, which cut long titles short.
    property real widestItem: 0

    width: Math.max(implicitWidth, widestItem + leftPadding + rightPadding)

    onAboutToShow: {
        if (count === 0)
            for (let i = 0; i < actions.length; ++i)
                addAction(actions[i])
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, itemAt(i).implicitWidth)
        widestItem = widest
    }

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
