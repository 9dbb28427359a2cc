import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Brevanto

// The small indicator beside the running step: a spinner while no useful
// fraction is known, otherwise a faint track with an arc that starts at
// 12 o'clock and grows clockwise. Both move in steps: a smooth animation would
// redraw the window at the display's full rate for as long as a conversion runs,
// which costs a machine without GPU whole cores the converter needs.
Control {
    id: root

    // The completed fraction; undefined or null when unknown.
    property var progress

    readonly property bool showsSpinner: CircularProgressLogic.showsSpinner(root.progress)
    // Share of the ring the arc covers; it moves with each progress update.
    readonly property real arcFraction: CircularProgressLogic.arcFraction(root.progress)

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    Accessible.role: Accessible.ProgressBar

    // A quarter arc turning over the track twelve steps a second.
    Shape {
        id: spinner
        objectName: "spinner"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        visible: root.showsSpinner

        Timer {
            objectName: "spinnerStep"
            interval: 83
            repeat: true
            running: spinner.visible
            onTriggered: spinner.rotation = (spinner.rotation + 30) % 360
        }

        ShapePath {
            strokeWidth: 4
            strokeColor: root.palette.highlight
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: 12
                centerY: 12
                radiusX: 10
                radiusY: 10
                startAngle: -90
                sweepAngle: 90
            }
        }
    }

    Shape {
        objectName: "track"
        anchors.fill: parent
        // Multisampled, so the ring's edges are smooth rather than stepped.
        layer.enabled: true
        layer.samples: 4
        opacity: 0.2

        ShapePath {
            strokeWidth: 4
            strokeColor: root.palette.windowText
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap

            PathAngleArc {
                centerX: 12
                centerY: 12
                radiusX: 10
                radiusY: 10
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Shape {
        objectName: "arc"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        // A round cap would draw a dot for an empty arc.
        visible: !root.showsSpinner && root.arcFraction > 0

        ShapePath {
            strokeWidth: 4
            strokeColor: root.palette.highlight
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathAngleArc {
                centerX: 12
                centerY: 12
                radiusX: 10
                radiusY: 10
                startAngle: -90
                sweepAngle: 360 * root.arcFraction
            }
        }
    }
}
