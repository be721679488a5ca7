#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/Categories.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/Days.hpp"
#include "Models/Users/Language.hpp"

// The catalogue the service offers before an account is set up: the category taxonomy, the
// tracks, the tutors and the supported languages. Only the taxonomy is required; a missing or
// null list is empty, and every list is written back, empty or not.
struct Onboarding {
    OrganizedCategories allCategoriesOrganized;
    std::vector<ContentTrack> allTracks;
    std::vector<Tutor> allTutors;
    std::vector<Language> supportedNativeLanguages;
    std::vector<Language> supportedContentLanguages;

    // The sample catalogue of design-time previews: the sample taxonomy, the six sample tracks,
    // the English sample tutor, native languages English then Korean, content in English.
    static Onboarding preview();
};
BOOST_DESCRIBE_STRUCT(Onboarding, (),
                      (allCategoriesOrganized, allTracks, allTutors, supportedNativeLanguages,
                       supportedContentLanguages))
TAVLIO_EQUATABLE(Onboarding)

template <>
struct codec::CodingTraits<Onboarding> {
    static constexpr auto defaulted =
        codec::members(&Onboarding::allTracks, &Onboarding::allTutors, &Onboarding::supportedNativeLanguages,
                       &Onboarding::supportedContentLanguages);
};

// A new learner's answers gathered for the service: names, languages, level, reasons, chosen
// categories, tracks and tutor, study plan and profile picture.
struct OnboardingSubmitData {
    std::string givenName;
    std::string surname;
    std::optional<Language> targetLanguage;
    std::optional<LanguageLevel> targetLanguageLevel;
    std::optional<std::string> targetLanguageDesiredLevel;
    std::vector<std::string> learningReasons;
    std::vector<std::string> desiredCategoryIds;
    std::vector<std::string> desiredTrackIds;
    std::optional<std::int64_t> dailyStudyMinutes;
    std::optional<std::vector<std::int64_t>> studyDays;
    std::optional<TimeOfDay> immersionModeStartTime;
    std::string nameInTargetLanguage;
    std::optional<std::string> selectedTutorId;
    std::optional<std::string> referringTutorId;
    std::string username;
    std::optional<std::string> profilePictureUrl;
    std::optional<Language> nativeLanguage;
};
BOOST_DESCRIBE_STRUCT(OnboardingSubmitData, (),
                      (givenName, surname, targetLanguage, targetLanguageLevel, targetLanguageDesiredLevel,
                       learningReasons, desiredCategoryIds, desiredTrackIds, dailyStudyMinutes, studyDays,
                       immersionModeStartTime, nameInTargetLanguage, selectedTutorId, referringTutorId, username,
                       profilePictureUrl, nativeLanguage))
