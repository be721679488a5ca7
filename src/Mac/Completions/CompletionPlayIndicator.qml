import QtQuick
import Tavlio.Completions

// The play control's disc: the progress ring runs from empty to full over the clip's length,
// counted from the moment playback was seen to start; it resets when playback stops. A row
// made while its answer already plays starts with an empty ring.
PlayIndicator {
    id: indicator

    property url url
    property LessonCompletionsListVM sheetModel

    width: 22
    height: 22

    NumberAnimation {
        id: ring
        target: indicator
        property: "progress"
        from: 0
        to: 1
        easing.type: Easing.Linear
    }

    onPlayingChanged: {
        ring.stop()
        indicator.progress = 0
        if (!playing || !sheetModel)
            return
        const seconds = sheetModel.duration(url)
        if (seconds > 0)
            Qt.callLater(() => {
                if (!indicator.playing)
                    return
                ring.duration = seconds * 1000
                ring.start()
            })
    }
}
