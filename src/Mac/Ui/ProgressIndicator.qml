import QtQuick
import QtQuick.Controls

// The progress indicator of a wait that can come again (a sign-in, a load), made anew each time
// the wait begins. Qt 6.4's indicator fades out on an animator as it stops: stopped and hidden
// in the same moment, it stays undrawn when shown again, and a second wait showed nothing.
Loader {
    id: indicator

    // The wait runs: the indicator shows, and turns.
    property bool running: false
    // The indicator's object name, and the name the accessibility tree gives it.
    property string indicatorName
    property string accessibleName

    active: running
    sourceComponent: BusyIndicator {
        objectName: indicator.indicatorName
        running: true
        Accessible.name: indicator.accessibleName
    }
}
