import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Brevanto

// The small indicator beside the running step: a spinner while no useful
// fraction is known, otherwise a faint track with an arc that starts at
// 12 o'clock and grows clockwise.
Control {
    id: root

    // The completed fraction; undefined or null when unknown.
    property var progress

    readonly property bool showsSpinner: CircularProgressLogic.showsSpinner(root.progress)
    // Animated share of the ring the arc covers.
    property real arcFraction: CircularProgressLogic.arcFraction(root.progress)

    Behavior on arcFraction {
        NumberAnimation {
            duration: 350
            easing.type: Easing.Linear
        }
    }

    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    Accessible.role: Accessible.ProgressBar

    BusyIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        width: 24
        height: 24
        padding: 0
        scale: 0.7
        visible: root.showsSpinner
        running: visible
    }

    Shape {
        objectName: "track"
        anchors.fill: parent
        // Multisampled, so the ring's edges are smooth rather than stepped.
        layer.enabled: true
        layer.samples: 4
        visible: !root.showsSpinner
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
