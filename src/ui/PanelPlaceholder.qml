import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Stands where a conversion screen goes until that screen is built.
Page {
    id: page
    property string title
    header: ScreenHeader { title: page.title }
    Label {
        anchors.centerIn: parent
        text: qsTr("Coming soon")
        opacity: 0.5
    }
}
