import Tavlio.Ui

// Dims its label to 0.7 while held and asks for its haptic when a press begins.
StyledButton {
    style: ButtonStyles.Haptic
}
