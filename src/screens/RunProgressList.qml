import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// What a screen shows while its conversion runs: one row per step of the run.
ColumnLayout {
    id: list

    property ConverterProcess process

    spacing: 8

    Label {
        objectName: "runElapsed"
        text: list.process ? qsTr("Elapsed %1").arg(list.process.elapsedText) : ""
        color: palette.placeholderText
        Layout.alignment: Qt.AlignRight
    }

    Repeater {
        objectName: "stepRows"
        model: list.process ? list.process.steps : []
        delegate: StepRow {
            required property int modelData
            required property int index
            objectName: "stepRow_" + index
            Layout.fillWidth: true
            process: list.process
            step: modelData
        }
    }
}
