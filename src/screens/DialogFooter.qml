import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The button row of an alert, its buttons at the trailing edge and optional
// `leading` items (a copy action) at the other; hidden buttons take no room.
Pane {
    default property alias buttons: trailingRow.data
    property alias leading: leadingRow.data

    background: null

    contentItem: RowLayout {
        spacing: 8

        RowLayout {
            id: leadingRow
            spacing: 8
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: trailingRow
            spacing: 8
        }
    }
}
