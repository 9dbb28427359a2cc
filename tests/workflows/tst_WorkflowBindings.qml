import QtQuick
import QtTest
import Brevanto.Backend

// The workflows as views see them: enum settings as ints, a missing location as
// an empty URL, and a shared setting refreshing bindings on every screen.
Item {
    id: root

    Component {
        id: workflows
        QtObject {
            readonly property var model: ConvertModelViewModel {}
            readonly property var controlNet: ConvertControlNetViewModel {}
            readonly property var adapter: ConvertT2IAdapterViewModel {}
        }
    }

    TestCase {
        name: "WorkflowBindings"

        function test_sharedSettingsRefreshBindingsOfEveryWorkflow() {
            const set = createTemporaryObject(workflows, root)
            const observer = createTemporaryQmlObject(
                "import QtQml; QtObject { property var source; "
                + "readonly property int units: source.computeUnits; "
                + "readonly property url folder: source.outputLocation }", root)
            observer.source = set.adapter

            set.model.computeUnits = Options.ComputeUnits.cpuAndGPU
            set.controlNet.outputLocation = "file:///shared/out"
            compare(observer.units, Options.ComputeUnits.cpuAndGPU)
            compare(observer.folder, "file:///shared/out")
            verify(set.controlNet.usesCpuAndGPU)

            set.model.outputLocation = ""
            compare(observer.folder, "")
            compare(set.adapter.outputLocation, "")
        }

        function test_originAndLocationsFromAView() {
            const set = createTemporaryObject(workflows, root)
            set.controlNet.origin = Options.ModelOrigin.checkpoint
            compare(set.controlNet.origin, Options.ModelOrigin.checkpoint)
            compare(set.model.origin, Options.ModelOrigin.huggingface)
            verify(!set.controlNet.isReady)

            set.controlNet.checkpointLocation = "file:///m/model.safetensors"
            verify(set.controlNet.isReady)
            compare(set.controlNet.selectedLocationName, "model.safetensors")
            set.controlNet.checkpointLocation = ""
            compare(set.controlNet.selectedLocationName, "")
            verify(!set.controlNet.isReady)
        }

        function test_loRAListAndStartFromAView() {
            const set = createTemporaryObject(workflows, root)
            set.model.loRAsToMerge.append("file:///l/a.safetensors")
            compare(set.model.loRAsToMerge.count, 1)

            set.model.huggingfaceIdentifier = "owner/name"
            verify(set.model.isReady)
            set.model.start()
            verify(set.model.showOutputPicker)
            compare(set.model.process, null)
        }
    }
}
