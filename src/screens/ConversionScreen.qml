import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brevanto
import Brevanto.Backend

// The frame every conversion screen shares: its header with the conversion
// toolbar, the form or (while a run is in progress) the list of its steps,
// and the error, failure and success alerts. Built on the style's template with
// the two implicit-size bindings and the window-coloured background the style's
// file adds, which would otherwise be loaded before the first frame only for them.
T.Page {
    id: screen

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    background: Rectangle { color: screen.palette.window }

    // "Show Log" in the failure alert: the shell selects the Log panel.
    signal showLogRequested()

    property ConversionWorkflow model
    property string successMessage
    // The screen's form; shown whenever no conversion runs.
    property Component form
    readonly property bool running: !!model.process

    header: ScreenHeader {
        title: screen.title
        ConversionToolbar { workflow: screen.model }
    }

    // The form is only hidden while a run shows its steps: built again at each
    // run's end, it held up the frame that showed it again and came back
    // scrolled to the top. Disabled while hidden, so no key reaches it. A screen
    // opened on a running conversion builds its form when the run ends.
    Loader {
        id: content
        objectName: "screenContent"
        anchors.fill: parent
        active: !screen.running || status !== Loader.Null
        sourceComponent: screen.form
        visible: !screen.running
        enabled: !screen.running
    }

    // Loaded by file name: its progress rings bring in the Shapes module, which
    // then loads with the first run, not at start-up. As wide as a form, so step
    // texts take the room there is and the list stays put while they change.
    Loader {
        objectName: "runContent"
        active: screen.running
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.formMargin, Theme.formMaxWidth)
        source: "RunProgressList.qml"
        onLoaded: {
            item.objectName = "runProgressList"
            item.process = Qt.binding(() => screen.model.process)
        }
    }

    // Quitting while a conversion of this screen runs ends that conversion.
    Connections {
        target: Qt.application
        function onAboutToQuit() { screen.model.stop() }
    }

    // The alerts are built when first needed; most sessions show neither, and
    // named by file they keep the alerts' types out of start-up too.
    LazyLoader {
        objectName: "errorDialogLoader"
        wanted: screen.model.showError
        file: "ErrorAlert.qml"
        properties: ({ workflow: screen.model })
    }

    LazyLoader {
        id: failureAlert
        objectName: "failureDialogLoader"
        wanted: screen.model.showFailure
        file: "FailureAlert.qml"
        properties: ({ workflow: screen.model })
    }

    Connections {
        target: failureAlert.item
        function onShowLogRequested() { screen.showLogRequested() }
    }

    // The success alert is built while a run goes on, in slices between frames:
    // built at the run's end, it made the frame that shows the form again wait.
    LazyLoader {
        objectName: "successDialogLoader"
        wanted: screen.model.showSuccess || screen.running
        asynchronous: !screen.model.showSuccess
        file: "SuccessAlert.qml"
        properties: ({ workflow: screen.model, message: screen.successMessage })
    }
}
