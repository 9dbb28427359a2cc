import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The button row of an alert, aligned trailing; hidden buttons take no room.
Pane {
    default property alias buttons: row.data

    background: null

    contentItem: RowLayout {
        id: row
        spacing: 8

        Item { Layout.fillWidth: true }
    }
}
