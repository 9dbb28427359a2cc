import QtQuick
import QtQuick.Layouts
import Brevanto

// Lays its children out in one row while they fit the width its parent offers
// and stacks them otherwise, so a row of controls never runs past the edge of
// a narrow form:
//   ReflowRow { CheckBox {...} Button {...} }
// A child with Layout.fillWidth takes the room the others leave in a row.
GridLayout {
    id: row

    // What the children need side by side: their widths and the gaps between them.
    readonly property real rowWidth: {
        let total = 0
        let shown = 0
        for (let i = 0; i < row.children.length; ++i) {
            const child = row.children[i]
            if (!child.visible)
                continue
            total += child.implicitWidth
            shown += 1
        }
        return total + Math.max(0, shown - 1) * columnSpacing
    }
    readonly property bool stacked: width < rowWidth

    // A layout's bounds follow its children: side by side they would keep the
    // row at least as wide as they are, stacked they would keep it narrow, and
    // the row would never change again. It takes the width it is offered instead.
    Layout.fillWidth: true
    Layout.minimumWidth: 0
    Layout.maximumWidth: Number.POSITIVE_INFINITY

    columns: stacked ? 1 : Math.max(1, children.length)
    columnSpacing: Theme.spacing * 1.5
    rowSpacing: Theme.spacing
}
