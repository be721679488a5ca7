import QtQuick
import Tavlio.Ui

// A tutor's round photo, or the first letter of the name on the surface colour.
Item {
    property url url
    property string initial
    width: 20
    height: 20
    RemotePicture {
        id: tutorPicture
        anchors.fill: parent
        radius: width / 2
        url: parent.url
    }
    Text {
        anchors.centerIn: parent
        visible: !tutorPicture.hasPicture
        text: parent.initial
        color: "white"
        font.pixelSize: Math.round(parent.width * 0.55)
        font.weight: Font.DemiBold
    }
}
