#pragma once

// The service's record of one learner's progress through one tutor lesson. Older services kept
// the current section under "status" and wrote the conversation section "ai_conversation"; the
// record reads both and always writes the current form back.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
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
    std::optional<User> user;
    std::vector<LessonSectionType> completedSections;  // in the order received; repeats stay

    // The current section unless it is already completed.
    std::optional<LessonSectionType> incompleteCurrentSection() const;
};
BOOST_DESCRIBE_STRUCT(LessonProgress, (),
                      (id, userId, tutorLessonId, currentSection, currentCaptionSegmentId, createdAt, updatedAt,
                       comprehensionResponses, conversationId, freeResponseText, freeResponseAudioUrl, user,
                       completedSections))

template <>
struct codec::CodingTraits<LessonProgress> {
    // Missing or null completed sections read as none.
    static constexpr auto defaulted = codec::members(&LessonProgress::completedSections);
};

// Read leniently where the service's history asks for it:
// - "currentSection", when the key is there, is read as text whatever it holds: a value that is
//   not text counts as no section, and a text is parsed leniently. Only without that key is the
//   legacy "status" read (an optional text, parsed leniently; another type fails).
// - "completedSections" keeps the texts that are wire values, in order; others are dropped,
//   "ai_conversation" included, and an element that is not text fails.
// Written in declaration order, the section as its wire value; "status" is never written and the
// completed sections always are, an empty list included.
template <>
struct codec::Coding<LessonProgress> {
    static void decode(Decoder& d, Element e, LessonProgress& out);
    static JSONValue encode(Encoder& e, const LessonProgress& value);
};
