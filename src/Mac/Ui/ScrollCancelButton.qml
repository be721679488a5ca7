import Tavlio.Ui

// Dims its label to 0.5 while held; a drag of 8 points or more takes the press away, so the
// button does not fire, and a shorter movement leaves the press to the button.
StyledButton {
    style: ButtonStyles.ScrollCancel
}
