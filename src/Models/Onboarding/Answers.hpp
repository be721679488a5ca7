#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Onboarding/Questionnaire.hpp"

// The answers a new learner gives during onboarding, kept by the service on the learner's
// records. Each travels as its raw value, which is also the case name; an unknown value fails
// to decode. Titles are looked up in the string table "Answers" under the raw value.

BOOST_DEFINE_FIXED_ENUM_CLASS(DailyGoalType, std::uint8_t, minutes, lesson)
BOOST_DEFINE_FIXED_ENUM_CLASS(FluencyLevel, std::uint8_t, survival, getting_around, conversational, native)
BOOST_DEFINE_FIXED_ENUM_CLASS(HobbyDuration, std::uint8_t, very_recent, some_time_ago, long_time_ago)
BOOST_DEFINE_FIXED_ENUM_CLASS(LanguageLevel, std::uint8_t, total_beginner, beginner, upper_beginner, lower_intermediate, intermediate,
                        upper_intermediate, advanced)
BOOST_DEFINE_FIXED_ENUM_CLASS(LearningReason, std::uint8_t, culture, family, friends, relationship, travel, living_abroad, career_growth,
                        personal_growth)
BOOST_DEFINE_FIXED_ENUM_CLASS(OtherMethod, std::uint8_t, tutoring, apps, media, content, classroom, course, flashcards)
BOOST_DEFINE_FIXED_ENUM_CLASS(Platform, std::uint8_t, ios, android)
BOOST_DEFINE_FIXED_ENUM_CLASS(UTMSource, std::uint8_t, its_orvek_dremmel, word_of_mouth, linkedin, tiktok, instagram, appstore, youtube,
                        reddit, google, chatgpt)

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

// A case as one answer option of a multiple-choice question: its raw value, its title in the
// current locale when built, its emoji, and for a source its icon name. Built anew every time.
MultipleChoiceOption option(FluencyLevel value);
MultipleChoiceOption option(HobbyDuration value);
MultipleChoiceOption option(LanguageLevel value);
MultipleChoiceOption option(LearningReason value);
MultipleChoiceOption option(OtherMethod value);
MultipleChoiceOption option(UTMSource value);
