import QtQuick

// Claims drags that start on its parent (from 10 points on) and does nothing with them.
DragHandler {
    target: null
    dragThreshold: 10
}
