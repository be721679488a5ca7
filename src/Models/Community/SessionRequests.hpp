#pragma once

// The bodies and answers of the conversation and live-session endpoints.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/LiveSession.hpp"

// The live session the service names as current and a recent one, each when there is one.
struct CurrentLiveSessionsResponse {
    std::optional<LiveSession> liveSession;
    std::optional<LiveSession> recentLiveSession;
};
BOOST_DESCRIBE_STRUCT(CurrentLiveSessionsResponse, (), (liveSession, recentLiveSession))

struct MarkReviewPromptedPayload {
    std::string classroomId;  // as a LiveClassroomReviewPrompt carries it
};
BOOST_DESCRIBE_STRUCT(MarkReviewPromptedPayload, (), (classroomId))

namespace API::Conversations {

// Sent by the conversation endpoints alone.
struct CreatePayload {
    std::string tutorId;
    std::optional<std::string> lessonId;
};
BOOST_DESCRIBE_STRUCT(CreatePayload, (), (tutorId, lessonId))

// Where the conversation's audio room is, and the token that admits the user (a secret).
struct LiveKitTokenResponse {
    std::string url;
    std::string token;
    std::string room;
};
BOOST_DESCRIBE_STRUCT(LiveKitTokenResponse, (), (url, token, room))

}  // namespace API::Conversations
