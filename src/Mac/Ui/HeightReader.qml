import QtQuick

// Reports the height of the item it fills, one event-loop turn after every layout that changes
// it (never during the layout itself). Put it inside the item to measure.
Item {
    id: reader

    // Receives the height; bind or connect to it.
    property real reportedHeight: 0

    anchors.fill: parent
    z: -1

    function schedule() {
        Qt.callLater(function () { reader.reportedHeight = reader.height })
    }
    onHeightChanged: schedule()
    Component.onCompleted: schedule()
}
