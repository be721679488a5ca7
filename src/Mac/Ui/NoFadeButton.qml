import Tavlio.Ui

// Keeps its label as it is while held; asks for a soft haptic by default.
StyledButton {
    style: ButtonStyles.NoFade
    haptic: Haptics.Soft
}
