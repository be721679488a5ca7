#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/Codable.hpp"

// The answers a new learner gives during onboarding, kept by the service on the learner's
// records. Each travels as its raw value, which is also the case name; an unknown value fails
// to decode. Titles are looked up in the string table "Answers" under the raw value.

enum class DailyGoalType { minutes, lesson };
enum class FluencyLevel { survival, getting_around, conversational, native };
enum class HobbyDuration { very_recent, some_time_ago, long_time_ago };
enum class LanguageLevel {
    total_beginner,
    beginner,
    upper_beginner,
    lower_intermediate,
    intermediate,
    upper_intermediate,
    advanced,
};
enum class LearningReason {
    culture,
    family,
    friends,
    relationship,
    travel,
    living_abroad,
    career_growth,
    personal_growth,
};
enum class OtherMethod { tutoring, apps, media, content, classroom, course, flashcards };
enum class Platform { ios, android };
enum class UTMSource {
    its_orvek_dremmel,
    word_of_mouth,
    linkedin,
    tiktok,
    instagram,
    appstore,
    youtube,
    reddit,
    google,
    chatgpt,
};

// (case, raw value) tables; the raw value is the case name.
#define TAVLIO_ANSWER_TABLE(Enum, Count, ...)                                             \
    template <>                                                                           \
    struct codec::EnumStrings<Enum> {                                                     \
        static constexpr std::array<std::pair<Enum, std::string_view>, Count> table{{__VA_ARGS__}}; \
        static constexpr std::string_view name = #Enum;                                   \
    };

TAVLIO_ANSWER_TABLE(DailyGoalType, 2, {DailyGoalType::minutes, "minutes"}, {DailyGoalType::lesson, "lesson"})
TAVLIO_ANSWER_TABLE(FluencyLevel, 4, {FluencyLevel::survival, "survival"},
                    {FluencyLevel::getting_around, "getting_around"}, {FluencyLevel::conversational, "conversational"},
                    {FluencyLevel::native, "native"})
TAVLIO_ANSWER_TABLE(HobbyDuration, 3, {HobbyDuration::very_recent, "very_recent"},
                    {HobbyDuration::some_time_ago, "some_time_ago"}, {HobbyDuration::long_time_ago, "long_time_ago"})
TAVLIO_ANSWER_TABLE(LanguageLevel, 7, {LanguageLevel::total_beginner, "total_beginner"},
                    {LanguageLevel::beginner, "beginner"}, {LanguageLevel::upper_beginner, "upper_beginner"},
                    {LanguageLevel::lower_intermediate, "lower_intermediate"},
                    {LanguageLevel::intermediate, "intermediate"},
                    {LanguageLevel::upper_intermediate, "upper_intermediate"}, {LanguageLevel::advanced, "advanced"})
TAVLIO_ANSWER_TABLE(LearningReason, 8, {LearningReason::culture, "culture"}, {LearningReason::family, "family"},
                    {LearningReason::friends, "friends"}, {LearningReason::relationship, "relationship"},
                    {LearningReason::travel, "travel"}, {LearningReason::living_abroad, "living_abroad"},
                    {LearningReason::career_growth, "career_growth"},
                    {LearningReason::personal_growth, "personal_growth"})
TAVLIO_ANSWER_TABLE(OtherMethod, 7, {OtherMethod::tutoring, "tutoring"}, {OtherMethod::apps, "apps"},
                    {OtherMethod::media, "media"}, {OtherMethod::content, "content"},
                    {OtherMethod::classroom, "classroom"}, {OtherMethod::course, "course"},
                    {OtherMethod::flashcards, "flashcards"})
TAVLIO_ANSWER_TABLE(Platform, 2, {Platform::ios, "ios"}, {Platform::android, "android"})
TAVLIO_ANSWER_TABLE(UTMSource, 10, {UTMSource::its_orvek_dremmel, "its_orvek_dremmel"},
                    {UTMSource::word_of_mouth, "word_of_mouth"}, {UTMSource::linkedin, "linkedin"},
                    {UTMSource::tiktok, "tiktok"}, {UTMSource::instagram, "instagram"},
                    {UTMSource::appstore, "appstore"}, {UTMSource::youtube, "youtube"}, {UTMSource::reddit, "reddit"},
                    {UTMSource::google, "google"}, {UTMSource::chatgpt, "chatgpt"})

#undef TAVLIO_ANSWER_TABLE

// Display texts. Titles follow the current locale through the "Answers" table.
std::string title(FluencyLevel value);
std::string title(HobbyDuration value);
std::string title(LanguageLevel value);
std::string title(LearningReason value);
std::string title(OtherMethod value);
std::string title(UTMSource value);

std::string emoji(FluencyLevel value);
std::string emoji(HobbyDuration value);
std::string emoji(LanguageLevel value);
std::string emoji(LearningReason value);
std::string emoji(OtherMethod value);
std::optional<std::string> emoji(UTMSource value);
std::optional<std::string> localImageName(UTMSource value);

// The levels a learner picks from first: total_beginner, beginner, intermediate, advanced.
std::vector<LanguageLevel> mainLevels();
bool isMainLevel(LanguageLevel level);
bool isBeginnerLevel(LanguageLevel level);
bool isBelowUpperIntermediate(LanguageLevel level);
// The (lower, upper) fractions of the level scale the level covers.
std::pair<double, double> fractionRange(LanguageLevel level);
