import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// The scrolling page every conversion form sits in: the sections in one column
// on the form grid, centred when there is room, scrolled sideways below the
// narrowest width the form lays out, and moved so that the control that takes
// keyboard focus is seen.
ScrollView {
    id: page

    default property alias sections: column.data

    // Fixed so the page's size does not feed back into the content's width.
    implicitWidth: Theme.formMaxWidth
    contentWidth: Math.max(availableWidth, Theme.formMinWidth + 2 * Theme.formMargin)
    contentHeight: Math.max(availableHeight, column.implicitHeight + 2 * Theme.formMargin)
    clip: true

    function reveal(item) {
        const flickable = page.contentItem
        const ancestors = []
        let ancestor = item
        while (ancestor && ancestor !== column) {
            ancestors.unshift(ancestor)
            ancestor = ancestor.parent
        }
        if (!ancestor)
            return
        // A section built late may still wait for its layout: measure it laid out.
        column.ensurePolished()
        for (const each of ancestors)
            each.ensurePolished()
        const span = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        flickable.contentY = FocusScrolling.offsetShowing(flickable.contentY, flickable.height,
                                                          flickable.contentHeight, span.y,
                                                          span.y + span.height, Theme.spacing)
        flickable.contentX = FocusScrolling.offsetShowing(flickable.contentX, flickable.width,
                                                          flickable.contentWidth, span.x,
                                                          span.x + span.width, Theme.spacing)
    }

    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.reveal(page.Window.activeFocusItem) }
    }

    ColumnLayout {
        id: column
        objectName: "formColumn"
        width: Math.min(page.contentWidth - 2 * Theme.formMargin, Theme.formMaxWidth)
        x: (page.contentWidth - width) / 2
        // Short forms sit in the middle of the page.
        y: Math.max(Theme.formMargin, (page.availableHeight - implicitHeight) / 2)
        spacing: Theme.sectionSpacing
    }
}
