/*
 * Maps section wire values to player screens and gives each screen a text identity. Equality,
 * hashing and the preparation check all rest on identifier(), so two screens of one kind with the
 * same video id count as the same even when the rest of their videos differs.
 */
#include "Models/Lessons/LessonScreens.hpp"

#include "Models/RecordEquality.hpp"

std::optional<LessonScreenType> LessonScreenType::fromSectionType(std::string_view sectionType,
                                                                  const ContentItem& video) {
    if (sectionType == "guided_input") return guidedInput(video);
    if (sectionType == "shadowing") return shadowing(video);
    if (sectionType == "speaking") return speaking(video);
    if (sectionType == "conversation" || sectionType == "ai_conversation") return conversation();
    return std::nullopt;
}

const std::vector<LessonScreenType>& LessonScreenType::preparationScreens() {
    static const std::vector<LessonScreenType> screens{lessonPreparation()};
    return screens;
}

// The video cases dereference video_ unchecked: the constructors are private, and the factories
// for these three kinds always pass a video.
std::string LessonScreenType::identifier() const {
    switch (kind_) {
        case Kind::lessonPreparation: return "lessonPreparation";
        case Kind::guidedInput: return "guidedInput" + video_->id;
        case Kind::shadowing: return "shadowing" + video_->id;
        case Kind::speaking: return "speaking" + video_->id;
        case Kind::conversation: return "conversation";
        case Kind::lessonOutro: return "lessonOutro";
    }
    return {};
}

bool LessonScreenType::isPreparationScreen() const {
    for (const auto& screen : preparationScreens())
        if (screen == *this) return true;
    return false;
}

bool LessonScreenType::operator==(const LessonScreenType& other) const {
    return Records::textEqual(identifier(), other.identifier());
}

std::size_t std::hash<LessonScreenType>::operator()(const LessonScreenType& screen) const noexcept {
    // Hashes the same text that operator== compares, as unordered containers need: equal screens
    // must hash alike.
    return Records::textHash(screen.identifier());
}
