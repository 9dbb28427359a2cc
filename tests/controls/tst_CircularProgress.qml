import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: progressComponent
        CircularProgress {}
    }

    TestCase {
        name: "CircularProgress"
        when: windowShown

        function create(progress) {
            return createTemporaryObject(progressComponent, root, { progress: progress })
        }

        function shown(indicator, part) {
            return findChild(indicator, part).visible
        }

        function test_spinner_data() {
            return [
                { tag: "absent", progress: undefined },
                { tag: "null", progress: null },
                { tag: "just started", progress: 0 },
                { tag: "just finished", progress: 1 },
            ]
        }

        function test_spinner(data) {
            const indicator = create(data.progress)
            verify(shown(indicator, "spinner"))
            verify(shown(indicator, "track"))
            verify(!shown(indicator, "arc"))
            verify(findChild(indicator, "spinnerStep").running)
            compare(indicator.width, 24)
            compare(indicator.height, 24)
        }

        function test_ring_data() {
            return [
                { tag: "quarter", progress: 0.25, fraction: 0.25, arc: true },
                { tag: "almost done", progress: 0.999, fraction: 0.999, arc: true },
                { tag: "above one", progress: 1.5, fraction: 1, arc: true },
                { tag: "negative", progress: -0.5, fraction: 0, arc: false },
            ]
        }

        function test_ring(data) {
            const indicator = create(data.progress)
            verify(!shown(indicator, "spinner"))
            verify(shown(indicator, "track"))
            tryCompare(indicator, "arcFraction", data.fraction)
            compare(shown(indicator, "arc"), data.arc)
        }

        // A quarter runs from 12 to 3 o'clock: the upper right is coloured,
        // the other quadrants show the track alone.
        function test_quarterArcStartsAtTwelveAndRunsClockwise() {
            const indicator = create(0.25)
            tryCompare(indicator, "arcFraction", 0.25)
            waitForRendering(indicator)
            const image = grabImage(indicator)
            const upperRight = image.pixel(19, 5)
            const lowerRight = image.pixel(19, 19)
            const lowerLeft = image.pixel(5, 19)
            const upperLeft = image.pixel(5, 5)
            verify(!Qt.colorEqual(upperRight, lowerLeft), "the arc covers the upper right")
            verify(Qt.colorEqual(lowerRight, lowerLeft), "the arc stops at 3 o'clock")
            verify(Qt.colorEqual(upperLeft, lowerLeft), "the arc grows clockwise")
        }

        // Nothing animates between two progress updates: the arc moves with each.
        function test_arcMovesWithEachUpdateAndNothingElseRuns() {
            const indicator = create(0.25)
            indicator.progress = 0.5
            compare(indicator.arcFraction, 0.5)
            verify(!findChild(indicator, "spinnerStep").running)
        }

        function test_spinnerTurnsInTwelfthsOfATurn() {
            const spinner = findChild(create(undefined), "spinner")
            const before = spinner.rotation
            tryVerify(() => spinner.rotation !== before, 1000)
            compare((spinner.rotation - before + 360) % 30, 0)
        }
    }
}
