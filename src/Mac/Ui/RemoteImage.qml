import QtQuick
import Tavlio.Ui

// An image from the network through the image service's shared cache, with a placeholder in
// the secondary surface colour until it has loaded (or when it cannot).
Item {
    id: root

    property url source
    property alias fillMode: image.fillMode
    property alias status: image.status
    property string accessibleName: ""

    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName

    Rectangle {
        anchors.fill: parent
        color: Colors.macSurface
        visible: image.status !== Image.Ready
    }
    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        clip: true
        source: root.source.toString() === "" ? "" : "image://remote/" + encodeURIComponent(root.source.toString())
        sourceSize.width: Math.ceil(root.width)
        sourceSize.height: Math.ceil(root.height)
    }
}
