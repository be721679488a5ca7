/*
 * Maps each playback setting to what a screen shows for it, and builds the settings sheets. The
 * free functions are plain switches over an enumerator. A sheet is made through a factory, which
 * fixes its kind and, for two kinds, moves in a language or a video. Title and height are then
 * worked out from the kind on every call, and since sheets compare by title, a change to a title
 * also changes which sheets count as equal.
 */
#include "Models/Lessons/PlaybackPreferences.hpp"

#include "Foundation/Localization.hpp"

std::string_view label(RewindType rewind) {
    switch (rewind) {
        case RewindType::three: return "3s";
        case RewindType::five: return "5s";
        case RewindType::ten: return "10s";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the switch has no
    // default label, so a compiler can warn when a new step lacks a case.
    return {};
}

double seconds(RewindType rewind) {
    switch (rewind) {
        case RewindType::three: return 3.0;
        case RewindType::five: return 5.0;
        case RewindType::ten: return 10.0;
    }
    return 0;
}

std::string_view symbolName(RewindType rewind) {
    switch (rewind) {
        case RewindType::three: return "3.arrow.trianglehead.counterclockwise";
        case RewindType::five: return "5.arrow.trianglehead.counterclockwise";
        case RewindType::ten: return "10.arrow.trianglehead.counterclockwise";
    }
    return {};
}

const ImmersionPreferences& ImmersionPreferences::defaultValue() {
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers that keep it.
    static const ImmersionPreferences value{1.0, RewindType::five};
    return value;
}

std::vector<double> ImmersionPreferences::playbackSpeedChoices(bool developmentBuild) {
    std::vector<double> speeds{1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5};
    // Goes in at the front because the list runs from fastest to slowest; appended, 2.0 would
    // follow 0.5.
    if (developmentBuild) speeds.insert(speeds.begin(), 2.0);
    return speeds;
}

std::string title(ContinueType type) {
    switch (type) {
        case ContinueType::swipeToContinue:
            return Localization::localizedString("Swipe to continue", Localization::kLocalizable);
        case ContinueType::swipeForNextVideo:
            return Localization::localizedString("Swipe for next video", Localization::kLocalizable);
        case ContinueType::justContinue: return Localization::localizedString("Continue", Localization::kLocalizable);
    }
    return {};
}

std::string_view symbolName(ContinueType type) {
    switch (type) {
        case ContinueType::swipeToContinue:
        case ContinueType::swipeForNextVideo: return "hand.draw.fill";
        case ContinueType::justContinue: return "arrow.right";
    }
    return {};
}

ImmersionPreferencesModalType ImmersionPreferencesModalType::algorithm(Language language) {
    ImmersionPreferencesModalType sheet(Kind::algorithm);
    // Must be set for this kind, because title() dereferences the language without testing it. The
    // constructor is private, so this factory is the one place that pairs the two.
    sheet.language_ = std::move(language);
    return sheet;
}

ImmersionPreferencesModalType ImmersionPreferencesModalType::originalVideo(ContentItem video) {
    ImmersionPreferencesModalType sheet(Kind::originalVideo);
    sheet.video_ = std::move(video);
    return sheet;
}

std::string ImmersionPreferencesModalType::title() const {
    switch (kind_) {
        case Kind::algorithm:
            // Without a translation the text is the language's name alone.
            return Localization::format(
                Localization::localizedString("Your %@ Algorithm", Localization::kLocalizable, "%@"),
                {language_->localizedName()});
        case Kind::originalVideo:
            // The key is an identifier and not readable English, so the English wording is passed
            // along with it.
            return Localization::localizedString("original_video", Localization::kLocalizable, "Original Video");
        case Kind::menu:
        case Kind::guide: return {};
        case Kind::lessonPreferences: return Localization::localizedString("Preferences", Localization::kLocalizable);
        case Kind::feedPreferences:
            return Localization::localizedString("Learning Preferences", Localization::kLocalizable);
    }
    return {};
}

ImmersionPreferencesModalType::Detent ImmersionPreferencesModalType::detent() const {
    return kind_ == Kind::menu ? Detents::compact : Detents::tall;
}
