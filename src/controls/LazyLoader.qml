import QtQuick

// Builds its content the first time `wanted` is true and keeps it from then on:
// content that most sessions never need stays out of start-up, and a popup
// that closes can finish closing.
Loader {
    property bool wanted: false

    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
