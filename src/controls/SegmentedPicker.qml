import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Brevanto

// Connected toggle segments for one choice out of a few. `model` is a list of
// {value, text, shortText?, toolTip?}; a segment whose label is not the full text
// (or that has a toolTip) shows the full text as its tool tip. The owner keeps
// the choice:
//   SegmentedPicker {
//       model: OptionChoices.computeUnits()
//       currentValue: workflow.computeUnits
//       onActivated: (value) => workflow.computeUnits = value
//   }
// Each segment takes Tab focus; Left/Right move between segments and Space
// picks the focused one. `implicitWidth` is the width every label needs.
// It draws itself whole, so it and its segments are the style's templates.
T.Control {
    id: root

    property var model: []
    property int currentValue
    // Which entry field labels the segments: "text" or "shortText".
    property string textRole: "text"

    signal activated(int value)

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    padding: 1

    background: Rectangle {
        radius: Theme.radius
        color: root.palette.button
        border.width: 1
        border.color: root.palette.mid
    }

    contentItem: RowLayout {
        spacing: 0

        Repeater {
            id: segments
            model: root.model

            delegate: T.AbstractButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool selected: segment.modelData.value === root.currentValue
                // What a shortened label stands for: the entry's tool tip, else its full text.
                readonly property string fullText: segment.modelData.toolTip ?? segment.modelData.text ?? ""

                objectName: root.objectName + "_segment_" + segment.index
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: segment.modelData[root.textRole] ?? ""
                checked: segment.selected
                focusPolicy: Theme.tabFocus
                horizontalPadding: 12
                verticalPadding: 5
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: Math.max(Theme.controlHeight - root.topPadding - root.bottomPadding,
                                         implicitContentHeight + topPadding + bottomPadding)

                T.ToolTip.text: segment.fullText !== segment.text ? segment.fullText : ""
                T.ToolTip.visible: segment.hovered && T.ToolTip.text !== ""
                T.ToolTip.delay: 500
                Accessible.role: Accessible.RadioButton
                Accessible.name: segment.fullText || segment.text
                Accessible.checkable: true
                Accessible.checked: segment.selected

                KeyNavigation.left: segment.index > 0 ? segments.itemAt(segment.index - 1) : null
                KeyNavigation.right: segments.count > segment.index + 1 ? segments.itemAt(segment.index + 1) : null

                onClicked: root.activated(segment.modelData.value)

                // A plain text in the segment's font: a style's label would only
                // set the colour given here.
                contentItem: Text {
                    id: segmentLabel
                    font: segment.font
                    text: symbol.visible ? segment.modelData.textBesideSymbol : segment.text
                    leftPadding: symbol.visible ? SymbolIcons.symbolImageAdvance(fontInfo.pixelSize) : 0
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: segment.selected ? root.palette.highlightedText : root.palette.buttonText

                    // A leading emoji drawn from an image, just before the centred text: an
                    // entry with "hasSymbolImage" is a model origin, whose emoji SymbolIcons
                    // serves by the origin's raw value.
                    Image {
                        id: symbol
                        visible: source.toString() !== ""
                        source: segment.modelData.hasSymbolImage && root.textRole === "text"
                                ? SymbolIcons.emojiSource(segment.modelData.rawValue) : ""
                        sourceSize.height: SymbolIcons.symbolImageHeight(segmentLabel.fontInfo.pixelSize)
                        // Only a shown emoji follows the label's width, which settles over
                        // several layout passes.
                        x: visible ? (segmentLabel.width - segmentLabel.leftPadding - segmentLabel.contentWidth) / 2
                                   : 0
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: segment.selected ? root.palette.highlight
                                            : segment.down ? root.palette.midlight : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: segment.selected ? root.palette.highlightedText : root.palette.highlight

                    Rectangle {
                        // separator on the leading edge of every segment but the first
                        visible: segment.index > 0
                        x: -1
                        width: 1
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.margins: 4
                        color: root.palette.mid
                    }
                }
            }
        }
    }
}
