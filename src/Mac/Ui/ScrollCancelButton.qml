import QtQuick
import Tavlio.Ui

// Dims its label to 0.5 while held; a drag of 8 points or more takes the press away, so the
// button does not fire, and a shorter movement leaves the press to the button.
StyledButton {
    id: button
    style: ButtonStyles.ScrollCancel

    DragHandler {
        target: null
        dragThreshold: 8
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
    }
}
