/*
 * Turns a character's picture text into a URL on request and lends out one sample character shared
 * by its callers.
 */
#include "Models/Lessons/LessonCharacters.hpp"

std::optional<URL> LessonCharacter::profilePictureURL() const { return URL::parse(profilePictureUrl); }

const LessonCharacter& LessonCharacter::preview() {
    static const LessonCharacter character{"lc-preview-minji", "Minji",
                                           "A barista in Seoul who is saving up to open her own cafe.", ""};
    return character;
}
