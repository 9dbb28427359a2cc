import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// The log panel: the shared log in colour, following its end while "Stick to
// bottom" is on. One row per logged line, grown by the model line by line, so a
// long log costs no more per line than a short one. The selection spans rows:
// the pointer sets it, each row paints its own part.
Page {
    id: root
    objectName: "logView"

    property alias stickToBottom: stickToBottomToggle.checked
    readonly property alias rows: rows
    readonly property alias list: list

    title: qsTr("Log", "record of the converter's output")

    // Scrolls between frames, once per model update (at most one a frame):
    // rows that change during a frame's own layout would each ask for another.
    function followEnd() {
        if (root.stickToBottom)
            Qt.callLater(root.scrollToEnd)
    }
    function scrollToEnd() { list.positionViewAtEnd() }
    function scrollBy(dy) { list.contentY = Math.max(list.originY, Math.min(list.contentY + dy, list.originY + list.contentHeight - list.height)) }

    // Where a pointer falls in a row's text and back: asked of the row's
    // editor, or of the view's measuring editor.
    function measure(row) {
        if (row.editor.item)
            return row.editor.item
        measurer.width = row.width
        measurer.text = row.text
        return measurer
    }
    function positionInRow(row, x, y) { return measure(row).positionAt(x, y) }
    function rectangleInRow(row, position) { return measure(row).positionToRectangle(position) }
    // Pointer to (row, offset) in the rows on screen; below the last row is the
    // end of the log (the selection takes the row count as that).
    function rowAt(y) { const row = list.indexAt(list.contentX, list.contentY + y); return row >= 0 ? row : list.count }
    function offsetAt(row, x, y) { const item = list.itemAtIndex(row); return item ? positionInRow(item, x + list.contentX - item.x, y + list.contentY - item.y) : -1 }
    function onScreenY(y) { return Math.max(0, Math.min(y, list.height - 1)) }
    function startSelection(x, y) { const row = rowAt(onScreenY(y)); rows.selection.startAt(row, offsetAt(row, x, onScreenY(y))) }
    function extendSelection(x, y) { const row = rowAt(onScreenY(y)); rows.selection.extendTo(row, offsetAt(row, x, onScreenY(y))) }
    // Dragging past the top or bottom edge scrolls by the distance past it.
    function dragBeyondEdge(x, y) { scrollBy(y < 0 ? y : y - list.height); extendSelection(x, y) }

    onStickToBottomChanged: followEnd()

    header: ScreenHeader {
        title: root.title

        IconButton {
            objectName: "clearLogButton"
            symbol: "trash"
            toolTip: qsTr("Clear log")
            enabled: !Logger.isEmpty
            onClicked: Logger.clear()
        }
        IconButton {
            id: stickToBottomToggle
            objectName: "stickToBottomToggle"
            symbol: "dock.arrow.down.rectangle"
            toolTip: qsTr("Stick to bottom")
            checkable: true
            checked: true
        }
        IconButton {
            objectName: "openLogFolderButton"
            symbol: "folder"
            toolTip: qsTr("Open Log Folder")
            onClicked: RunReporter.openLogFolder()
        }
    }

    LogListModel {
        id: rows
        darkPalette: root.palette.base.hslLightness < 0.5
        // Rows of one line each; a wrapped row is taller, so this may count a few too many.
        rowsOnScreen: Math.ceil(list.height / lineMetrics.height)
    }
    FontMetrics {
        id: lineMetrics
        font: rows.font
    }

    Connections {
        target: rows
        function onRowsInserted() { root.followEnd() }
    }

    ColumnLayout {
        objectName: "emptyLogState"
        anchors.centerIn: parent
        visible: Logger.isEmpty

        // Tinted with the text colour so the symbol reads on light and dark palettes.
        IconImage {
            objectName: "emptyLogSymbol"
            source: SymbolIcons.source("moon.zzz.fill")
            color: root.palette.windowText
            sourceSize.width: 72
            fillMode: Image.PreserveAspectFit
            opacity: 0.3
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            Layout.margins: 8
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "emptyLogLabel"
            text: qsTr("Log is empty")
            font.pointSize: Qt.application.font.pointSize * 2
            opacity: 0.3
            Layout.alignment: Qt.AlignHCenter
        }
    }

    Rectangle {
        objectName: "logContent"
        anchors.fill: parent
        visible: !Logger.isEmpty
        color: root.palette.base
        onVisibleChanged: root.followEnd()

        // On the area rather than the selection's mouse area: a handler there
        // would make it take every button.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: contextMenu.popup()
        }

        ListView {
            id: list
            objectName: "logList"
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            model: rows
            reuseItems: true
            // No rows kept ready beyond the screen: during a flood each frame would
            // fill them again, and rows scrolled into view reuse those that leave.
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            // The log has no current row, yet the view makes the first row its
            // current item and slides an invisible highlight onto it at a few
            // hundred pixels a second: seconds of frames with nothing new to show.
            highlightFollowsCurrentItem: false
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "logScrollBar"
            }
            Component.onCompleted: root.followEnd()

            // A row is plain text, laid out once; an editor that can paint a
            // selection takes its place only while part of it is selected.
            // The roles arrive as typed required properties: a row is filled
            // without a script, which a flood pays for on every row it shows.
            // Creating a row costs several times more than refilling one that
            // left the screen, so a row is one item with as few bindings as it
            // can have. The text comes as "line": a Text's own property made
            // required is looked up among all of the type's for every row.
            delegate: Text {
                id: row
                required property string line
                required property color colour
                required property int selectionStart
                required property int selectionEnd
                readonly property alias editor: editor
                readonly property string selectedText: editor.item ? editor.item.selectedText : ""

                text: line
                width: ListView.view.width - scrollBar.width
                // The editor paints the text while it shows; the row keeps its height.
                color: editor.active ? "transparent" : colour
                font: rows.font
                textFormat: Text.PlainText
                wrapMode: Text.Wrap

                Loader {
                    id: editor
                    width: parent.width
                    active: row.selectionStart !== row.selectionEnd
                    sourceComponent: TextEdit {
                        // Moving the cursor paints the range without an edit (select() makes
                        // one, which announces a text change). The roles may run ahead of
                        // the text for a moment; the text change repaints.
                        function paintSelection() { cursorPosition = Math.min(row.selectionStart, length); moveCursorSelection(Math.min(row.selectionEnd, length)) }

                        text: row.text
                        color: row.colour
                        font: rows.font
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: true
                        selectByMouse: false
                        activeFocusOnPress: false
                        persistentSelection: true
                        selectionColor: root.palette.highlight
                        selectedTextColor: root.palette.highlightedText
                        Component.onCompleted: paintSelection()
                        // Setting the text drops the selection, though the range may be unchanged.
                        onTextChanged: paintSelection()
                        Connections {
                            target: row
                            function onSelectionStartChanged() { paintSelection() }
                            function onSelectionEndChanged() { paintSelection() }
                        }
                    }
                }
            }
        }

        // Lays out a plain row's text on demand, for the pointer's position in it.
        TextEdit {
            id: measurer
            opacity: 0
            enabled: false
            font: rows.font
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
        }

        MouseArea {
            id: selectionArea
            objectName: "logSelectionArea"
            anchors.fill: list
            anchors.rightMargin: scrollBar.width
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.IBeamCursor
            preventStealing: true
            onPressed: mouse => (mouse.modifiers & Qt.ShiftModifier) ? root.extendSelection(mouse.x, mouse.y) : root.startSelection(mouse.x, mouse.y)
            onPositionChanged: mouse => root.extendSelection(mouse.x, mouse.y)

            Timer {
                interval: 50
                repeat: true
                running: selectionArea.pressed && (selectionArea.mouseY < 0 || selectionArea.mouseY >= selectionArea.height)
                onTriggered: root.dragBeyondEdge(selectionArea.mouseX, selectionArea.mouseY)
            }
        }
    }

    Menu {
        id: contextMenu
        objectName: "logContextMenu"
        MenuItem {
            objectName: "copyLogMenuItem"
            text: qsTr("Copy")
            enabled: rows.selection.hasSelection
            onTriggered: rows.selection.copy()
        }
        MenuItem {
            objectName: "selectAllLogMenuItem"
            text: qsTr("Select All")
            onTriggered: rows.selection.selectAll()
        }
    }

    Shortcut {
        objectName: "copyLogShortcut"
        sequences: [StandardKey.Copy]
        onActivated: rows.selection.copy()
    }
    Shortcut {
        objectName: "selectAllLogShortcut"
        sequences: [StandardKey.SelectAll]
        onActivated: rows.selection.selectAll()
    }
}
