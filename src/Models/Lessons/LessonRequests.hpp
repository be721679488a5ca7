#pragma once

// The bodies and answers of the lesson progress and interaction endpoints: the caption
// segments a learner shadowed, the speaking-drill lines viewed, a lesson's favourite flag and
// the progress on a weekly lesson.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/ComprehensionQuestions.hpp"

struct RegisterCaptionShadowsPayload {
    std::vector<std::string> captionSegmentIds;  // written even when empty
    std::string lessonId;
};
BOOST_DESCRIBE_STRUCT(RegisterCaptionShadowsPayload, (), (captionSegmentIds, lessonId))

struct RegisterCaptionShadowsResponse {
    std::int64_t shadowsCreated = 0;
};
BOOST_DESCRIBE_STRUCT(RegisterCaptionShadowsResponse, (), (shadowsCreated))

struct RegisterDrillLineViewsPayload {
    std::vector<std::string> speakingDrillLineIds;
    std::string lessonId;
};
BOOST_DESCRIBE_STRUCT(RegisterDrillLineViewsPayload, (), (speakingDrillLineIds, lessonId))

struct RegisterDrillLineViewsResponse {
    std::int64_t viewsCreated = 0;
};
BOOST_DESCRIBE_STRUCT(RegisterDrillLineViewsResponse, (), (viewsCreated))

namespace API::Lessons {

// Written with false as well: false unfavourites.
struct UpdateLessonFavoritePayload {
    bool isFavorited = false;
};
BOOST_DESCRIBE_STRUCT(UpdateLessonFavoritePayload, (), (isFavorited))

// Each value only when given: every one absent sends an empty object. Empty texts, a zero
// rating and an empty answer list are given values and are sent.
struct UpdateLessonInteractionPayload {
    std::optional<std::string> status;
    std::optional<std::string> currentSection;    // a section's wire value
    std::optional<std::string> completedSection;  // a section's wire value
    std::optional<std::int64_t> rating;
    std::optional<std::string> feedback;
    std::optional<std::int64_t> comprehensionPercentage;
    std::optional<std::vector<ComprehensionResponse>> comprehensionResponses;
    std::optional<std::string> conversationId;
    std::optional<std::string> responseText;
    std::optional<std::string> responseAudioUrl;
    std::optional<std::string> currentCaptionSegmentId;
};
BOOST_DESCRIBE_STRUCT(UpdateLessonInteractionPayload, (),
                      (status, currentSection, completedSection, rating, feedback, comprehensionPercentage,
                       comprehensionResponses, conversationId, responseText, responseAudioUrl, currentCaptionSegmentId))

}  // namespace API::Lessons
