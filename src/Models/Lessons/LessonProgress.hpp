#pragma once

// The service's record of one learner's progress through one tutor lesson. Older services kept
// the current section under "status" and wrote the conversation section "ai_conversation"; the
// record reads both and always writes the current form back.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/OptionalBox.hpp"
#include "Foundation/Date.hpp"
#include "Models/Lessons/ComprehensionQuestions.hpp"
#include "Models/Lessons/LessonSectionType.hpp"
#include "Models/Users/User.hpp"

struct LessonProgress {
    std::string id;
    std::string userId;
    std::string tutorLessonId;
    std::optional<LessonSectionType> currentSection;
    std::optional<std::string> currentCaptionSegmentId;
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;
    std::optional<std::vector<ComprehensionResponse>> comprehensionResponses;
    std::optional<std::string> conversationId;
    std::optional<std::string> freeResponseText;
    std::optional<std::string> freeResponseAudioUrl;
    OptionalBox<User> user;
    std::vector<LessonSectionType> completedSections;  // in the order received; repeats stay

    // The current section unless it is already completed.
    std::optional<LessonSectionType> incompleteCurrentSection() const;
};
BOOST_DESCRIBE_STRUCT(LessonProgress, (),
                      (id, userId, tutorLessonId, currentSection, currentCaptionSegmentId, createdAt, updatedAt,
                       comprehensionResponses, conversationId, freeResponseText, freeResponseAudioUrl, user,
                       completedSections))

// Read leniently where the service's history asks for it; written in declaration order, the
// section as its wire value, the completed sections always, "status" never.
template <>
struct codec::CodingTraits<LessonProgress> {
    // Missing or null completed sections read as none.
    static constexpr auto defaulted = codec::members(&LessonProgress::completedSections);
    // Whatever "current_section" holds that is not text is no section, its error unreported;
    // only without that key is the legacy "status" read, and there only text or null will do.
    // The completed sections keep the texts that are wire values, "ai_conversation" dropped.
    static constexpr auto readers =
        codec::members(codec::readWith(&LessonProgress::currentSection, &readServerSectionIfText),
                       codec::readWith(&LessonProgress::completedSections, &readRawSectionList));
    static constexpr auto legacyKeys =
        codec::members(codec::legacyKey(&LessonProgress::currentSection, "status", &readServerSection));
    // The dates are read before the section, so a bad date is the fault reported beside a bad section.
    static constexpr auto readFirst =
        codec::members(&LessonProgress::id, &LessonProgress::userId, &LessonProgress::tutorLessonId,
                       &LessonProgress::createdAt, &LessonProgress::updatedAt);
};
