import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto

// Help > About: the application, its version and license, and the converter it runs.
Dialog {
    id: dialog
    objectName: "aboutDialog"

    title: qsTr("About %1").arg(ApplicationInfo.name)
    modal: true
    // Its loader has no size: the dialog measures and centres itself on the window.
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent.width - 40)
    padding: 16
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 8

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/icons/com.brevanto.ModelConverter.svg"
            sourceSize: Qt.size(96, 96)
        }
        Label {
            Layout.fillWidth: true
            text: ApplicationInfo.name
            font.bold: true
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "aboutVersion"
            Layout.fillWidth: true
            text: qsTr("Version %1").arg(ApplicationInfo.version)
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            Layout.fillWidth: true
            text: ApplicationInfo.description
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "aboutLegal"
            Layout.fillWidth: true
            text: ApplicationInfo.copyright + "\n" + ApplicationInfo.license
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.topMargin: 8
            text: qsTr("Converter")
            font.bold: true
        }
        Label {
            objectName: "aboutConverterPath"
            Layout.fillWidth: true
            text: ApplicationInfo.converterPath
            wrapMode: Text.WrapAnywhere
        }
        Label {
            objectName: "aboutConverterDescription"
            Layout.fillWidth: true
            text: ApplicationInfo.converterDescription
            wrapMode: Text.Wrap
        }
    }

    footer: DialogFooter {
        Button {
            objectName: "aboutOkButton"
            text: qsTr("OK")
            highlighted: true
            onClicked: dialog.close()
        }
    }
}
