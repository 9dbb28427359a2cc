import QtQuick

// Builds its content the first time `wanted` is true and keeps it from then on:
// content that most sessions never need stays out of start-up, and a popup
// that closes can finish closing. Content named by `file` (built with the
// `properties` given) also has its types loaded only then; an inline
// `sourceComponent` is compiled with the file that holds it.
Loader {
    property bool wanted: false
    property url file
    property var properties: ({})

    function build() {
        active = true
        if (file.toString() !== "" && source.toString() === "")
            setSource(file, properties)
    }

    active: false
    onWantedChanged: if (wanted) build()
    Component.onCompleted: if (wanted) build()
}
