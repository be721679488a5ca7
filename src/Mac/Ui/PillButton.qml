import QtQuick
import Tavlio.Ui

// The house pill: round ends, a body of one colour with an optional outline, and on it either
// the text or the items placed inside, centred by their own anchors. Disabled, the whole pill
// dims a little, so buttons resting while something runs read as resting and stay legible; the
// focus ring follows the round ends.
NoFadeButton {
    id: pill

    property color fill: "white"
    // A transparent outline draws none.
    property color outline: "transparent"

    cornerRadius: height / 2
    opacity: enabled ? 1 : 0.8

    data: [
        Rectangle {
            anchors.fill: parent
            z: -1
            radius: pill.cornerRadius
            color: pill.fill
            border.color: pill.outline
            border.width: pill.outline.a > 0 ? 1 : 0
        }
    ]
}
