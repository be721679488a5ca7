#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Users/LanguageProfile.hpp"

// The bodies that change the user's language profile.

// A profile update: the level, the reasons and the explanations flag always, the name and the
// desired fluency when the profile has them, and never the in-memory preferences.
struct UpdateLanguageProfilePayload {
    std::optional<LanguageLevel> level;
    std::optional<std::string> nameInTargetLanguage;
    std::optional<std::vector<std::string>> learningReasons;
    std::optional<std::string> desiredLevel;
    std::optional<std::map<std::string, std::string>> learningPreferences;
    std::optional<bool> shouldIncludeExplanationsInTargetLanguage;

    static UpdateLanguageProfilePayload from(const LanguageProfile& profile);
};
BOOST_DESCRIBE_STRUCT(UpdateLanguageProfilePayload, (),
                      (level, nameInTargetLanguage, learningReasons, desiredLevel, learningPreferences,
                       shouldIncludeExplanationsInTargetLanguage))

namespace API::LanguageProfile {

struct FavoritesPayload {
    std::vector<std::string> followedTutorIds;
};

// No course is sent as null: the service then clears the active course.
struct ActiveCoursePayload {
    std::optional<std::string> activeCourseId;
};

struct LevelPayload {
    std::string level;  // sent as given
};

struct ActivateLanguagePayload {
    Language targetLanguage;
};

BOOST_DESCRIBE_STRUCT(FavoritesPayload, (), (followedTutorIds))
BOOST_DESCRIBE_STRUCT(ActiveCoursePayload, (), (activeCourseId))
BOOST_DESCRIBE_STRUCT(LevelPayload, (), (level))
BOOST_DESCRIBE_STRUCT(ActivateLanguagePayload, (), (targetLanguage))

}  // namespace API::LanguageProfile

template <>
struct codec::CodingTraits<API::LanguageProfile::ActiveCoursePayload> {
    static constexpr auto nullWhenAbsent = codec::members(&API::LanguageProfile::ActiveCoursePayload::activeCourseId);
};
