import QtQuick
import QtQuick.Layouts
import Brevanto

// Lays its children out in one row while they fit the width its parent offers
// and stacks them otherwise, so a row of controls never runs past the edge of
// a narrow form:
//   ReflowRow { CheckBox {...} Button {...} }
// Side by side the children pack from the left with the usual gap; a child with
// Layout.fillWidth takes the room the others leave in a row instead.
GridLayout {
    id: row

    // A child's width in a row: the one its layout asks for, else its own.
    function preferredWidth(child) {
        return child.Layout.preferredWidth >= 0 ? child.Layout.preferredWidth : child.implicitWidth
    }

    // What the children need side by side: their widths and the gaps between them.
    readonly property real rowWidth: {
        let total = 0
        let shown = 0
        for (let i = 0; i < row.children.length; ++i) {
            const child = row.children[i]
            if (!child.visible)
                continue
            total += preferredWidth(child) + child.Layout.leftMargin + child.Layout.rightMargin
            shown += 1
        }
        return total + Math.max(0, shown - 1) * columnSpacing
    }
    readonly property bool childFills: {
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].visible && row.children[i].Layout.fillWidth)
                return true
        }
        return false
    }
    // Half a pixel of slack, so a width the layout rounded never flips the row.
    readonly property bool stacked: width < rowWidth - 0.5

    // A layout's bounds follow its children: side by side they would keep the
    // row at least as wide as they are, stacked they would keep it narrow, and
    // the row would never change again. It takes the width it is offered instead,
    // but side by side no more than its children use, which keeps them together.
    Layout.fillWidth: true
    Layout.minimumWidth: 0
    Layout.maximumWidth: stacked || childFills ? Number.POSITIVE_INFINITY : Math.ceil(rowWidth)

    columns: stacked ? 1 : Math.max(1, children.length)
    columnSpacing: Theme.spacing * 1.5
    rowSpacing: Theme.spacing
}
