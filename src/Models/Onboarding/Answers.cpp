/*
 * Supplies the display side of six onboarding answer enums: a title, an emoji and, for a source,
 * an icon name. The English texts and emoji sit in the display() switches, or in one table for
 * LanguageLevel. title() hands the raw value and the English text to the localization lookup,
 * emoji() returns its entry as it stands, and option() joins both with the raw value as id. The
 * level table also answers the level predicates, mainLevels() and fractionRange().
 */
#include "Models/Onboarding/Answers.hpp"

#include "Foundation/Localization.hpp"

namespace {

constexpr std::string_view kAnswersTable = "Answers";

// The raw value serves as the lookup key, so renaming a case also changes the key its translations
// must be stored under. LanguageLevel::beginner, for example, is looked up as "beginner", with
// "Beginner" as the English text.
template <class E>
std::string answerTitle(E value, std::string_view englishText) {
    return Localization::localizedString(codec::rawValue(value), kAnswersTable, englishText);
}

// One row per level, so that the title, the flags and the range of a level are changed in one
// place. lower and upper are fractions between 0 and 1, with lower below upper.
struct LevelFacts {
    std::string_view englishTitle;
    std::string_view emoji;
    bool main;
    bool beginner;
    bool belowUpperIntermediate;
    double lower;
    double upper;
};

// The enum's numeric value is the row index, so the rows must stay in the declaration order of
// LanguageLevel: intermediate is the fifth case, has the value 4 and gets the row with 0.25 and
// 0.75. A new case needs a row at its own position and a larger array size, as operator[] does not
// check the index.
const LevelFacts& facts(LanguageLevel level) {
    static constexpr std::array<LevelFacts, 7> table{{
        {"Total Beginner", "\U0001F95A", true, true, true, 0.0, 0.5},
        {"Beginner", "\U0001F423", true, true, true, 0.0, 0.5},
        {"Upper Beginner", "\U0001F423", false, true, true, 0.0, 0.5},
        {"Lower Intermediate", "\U0001F425", false, false, true, 0.0, 0.5},
        {"Intermediate", "\U0001F425", true, false, true, 0.25, 0.75},
        {"Upper Intermediate", "\U0001F425", false, false, false, 0.25, 0.75},
        {"Advanced", "\U0001F985", true, false, false, 0.5, 1.0},
    }};
    return table[static_cast<std::size_t>(level)];
}

struct Display {
    std::string_view text;
    std::string_view emoji;
};

// The switch has no default, which lets a compiler warn when a case is added to the enum without a
// text here. The other display() overloads follow the same pattern.
Display display(FluencyLevel value) {
    switch (value) {
        case FluencyLevel::survival: return {"Survival", "\U0001F44B"};
        case FluencyLevel::getting_around: return {"Getting around", "\u2615\uFE0F"};
        case FluencyLevel::conversational: return {"Conversationally fluent", "\U0001F4AC"};
        case FluencyLevel::native: return {"Near-native", "\u2B50\uFE0F"};
    }
    // Reached only for a value that is none of the enumerators; text and emoji are then empty.
    return {};
}

Display display(HobbyDuration value) {
    switch (value) {
        case HobbyDuration::very_recent: return {"< 1 month", "\U0001F331"};
        case HobbyDuration::some_time_ago: return {"< 1 year", "\U0001F33F"};
        case HobbyDuration::long_time_ago: return {"1+ years", "\U0001F333"};
    }
    return {};
}

Display display(LearningReason value) {
    switch (value) {
        case LearningReason::culture: return {"Culture", "\U0001F30E"};
        case LearningReason::family: return {"Family", "\U0001F9D1\u200D\U0001F9D1\u200D\U0001F9D2\u200D\U0001F9D2"};
        case LearningReason::friends: return {"Friends", "\U0001FAF6"};
        case LearningReason::relationship: return {"Relationship", "\u2665\uFE0F"};
        case LearningReason::travel: return {"Travel", "\u2708\uFE0F"};
        case LearningReason::living_abroad: return {"Living abroad", "\U0001F3E0"};
        case LearningReason::career_growth: return {"Career growth", "\U0001F4BC"};
        case LearningReason::personal_growth: return {"Personal growth", "\U0001F4C8"};
    }
    return {};
}

Display display(OtherMethod value) {
    switch (value) {
        case OtherMethod::tutoring: return {"Tutoring", "\U0001F469\u200D\U0001F3EB"};
        case OtherMethod::apps: return {"Apps (Duolingo, etc)", "\U0001F4F1"};
        case OtherMethod::media: return {"Movies, TV Shows, Dramas", "\U0001F3AC"};
        case OtherMethod::content: return {"YouTube, Podcasts, etc", "\U0001F3A7"};
        case OtherMethod::classroom: return {"Classroom", "\U0001F3EB"};
        case OtherMethod::course: return {"Course / Textbook", "\U0001F4DA"};
        case OtherMethod::flashcards: return {"Flashcards (Anki, etc)", "\U0001F4D2"};
    }
    return {};
}

struct SourceDisplay {
    std::string_view text;
    std::string_view emoji;  // empty: none
    std::string_view image;  // empty: none
};

// word_of_mouth is the one case with an emoji and no icon; the others have an icon and no emoji.
// Two cases share "instagram-icon", so an icon name does not identify a source.
SourceDisplay display(UTMSource value) {
    switch (value) {
        case UTMSource::its_orvek_dremmel: return {"@its_orvek_dremmel", "", "instagram-icon"};
        case UTMSource::word_of_mouth: return {"Word of mouth (friends, etc)", "\U0001F465", ""};
        case UTMSource::linkedin: return {"LinkedIn", "", "linkedin-icon"};
        case UTMSource::tiktok: return {"TikTok", "", "tiktok-icon"};
        case UTMSource::instagram: return {"Instagram", "", "instagram-icon"};
        case UTMSource::appstore: return {"App Store", "", "appstore-icon"};
        case UTMSource::youtube: return {"YouTube", "", "youtube-icon"};
        case UTMSource::reddit: return {"Reddit", "", "reddit-icon"};
        case UTMSource::google: return {"Google", "", "google-icon"};
        case UTMSource::chatgpt: return {"ChatGPT", "", "chatgpt-icon"};
    }
    return {};
}

// Turns the empty view that marks "none" in SourceDisplay into nullopt, because an option with an
// empty emoji would not equal one without an emoji.
std::optional<std::string> nonEmpty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::string title(FluencyLevel value) { return answerTitle(value, display(value).text); }
std::string title(HobbyDuration value) { return answerTitle(value, display(value).text); }
std::string title(LanguageLevel value) { return answerTitle(value, facts(value).englishTitle); }
std::string title(LearningReason value) { return answerTitle(value, display(value).text); }
std::string title(OtherMethod value) { return answerTitle(value, display(value).text); }

std::string title(UTMSource value) {
    // The handle is a name, the same in every language.
    if (value == UTMSource::its_orvek_dremmel) return std::string(display(value).text);
    return answerTitle(value, display(value).text);
}

std::string emoji(FluencyLevel value) { return std::string(display(value).emoji); }
std::string emoji(HobbyDuration value) { return std::string(display(value).emoji); }
std::string emoji(LanguageLevel value) { return std::string(facts(value).emoji); }
std::string emoji(LearningReason value) { return std::string(display(value).emoji); }
std::string emoji(OtherMethod value) { return std::string(display(value).emoji); }
std::optional<std::string> emoji(UTMSource value) { return nonEmpty(display(value).emoji); }
std::optional<std::string> localImageName(UTMSource value) { return nonEmpty(display(value).image); }

// Follows the order of codec::allCases and the main column of the table, so a level is added to or
// taken from the first choice by changing its flag there.
std::vector<LanguageLevel> mainLevels() {
    std::vector<LanguageLevel> levels;
    for (LanguageLevel level : codec::allCases<LanguageLevel>())
        if (isMainLevel(level)) levels.push_back(level);
    return levels;
}

bool isMainLevel(LanguageLevel level) { return facts(level).main; }
bool isBeginnerLevel(LanguageLevel level) { return facts(level).beginner; }
// True up to and including intermediate. The range could not replace this flag, since intermediate
// and upper_intermediate both cover 0.25 to 0.75.
bool isBelowUpperIntermediate(LanguageLevel level) { return facts(level).belowUpperIntermediate; }
std::pair<double, double> fractionRange(LanguageLevel level) { return {facts(level).lower, facts(level).upper}; }

namespace {

// Overload resolution picks title() and emoji() by the enum type. The emoji arrives as a plain
// string, so it is set in each option built here, and the icon name is left unset.
template <class E>
MultipleChoiceOption optionOf(E value) {
    return {std::string(codec::rawValue(value)), title(value), emoji(value), std::nullopt};
}

}  // namespace

MultipleChoiceOption option(FluencyLevel value) { return optionOf(value); }
MultipleChoiceOption option(HobbyDuration value) { return optionOf(value); }
MultipleChoiceOption option(LanguageLevel value) { return optionOf(value); }
MultipleChoiceOption option(LearningReason value) { return optionOf(value); }
MultipleChoiceOption option(OtherMethod value) { return optionOf(value); }
// Does not go through optionOf(), which would drop the icon name.
MultipleChoiceOption option(UTMSource value) {
    return {std::string(codec::rawValue(value)), title(value), emoji(value), localImageName(value)};
}
