import QtQuick
import QtQuick.Layouts
import Brevanto
import Brevanto.Backend

// Where the model comes from: a Hugging Face identifier, a diffusers folder or
// a checkpoint file.
FormSection {
    id: section

    property LocalOriginWorkflow workflow
    property string placeholder

    objectName: "originSection"

    SegmentedPicker {
        objectName: "originPicker"
        Accessible.name: section.title
        model: OptionChoices.modelOrigins()
        currentValue: section.workflow.origin
        onActivated: value => section.workflow.origin = value
    }

    IdentifierField {
        visible: section.workflow.origin === Options.ModelOrigin.huggingface
        workflow: section.workflow
        placeholder: section.placeholder
    }

    // Built only while a local origin is chosen; named by file, its types load
    // then too.
    Loader {
        active: section.workflow.origin !== Options.ModelOrigin.huggingface
        visible: active
        Layout.fillWidth: true
        Component.onCompleted: setSource(Qt.resolvedUrl("LocalSourceRow.qml"), {
            objectName: "localSourceRow",
            workflow: section.workflow,
            forCheckpoint: Qt.binding(() => section.workflow.origin === Options.ModelOrigin.checkpoint)
        })
    }
}
