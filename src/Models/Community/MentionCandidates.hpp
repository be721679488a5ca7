#pragma once

// People a learner can mention in a community message: from the service, or made from the
// senders of messages already at hand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Models/Community/ChatMessages.hpp"
#include "Models/RecordEquality.hpp"

struct MentionCandidate {
    std::string userId;  // the identity
    std::string displayName;
    std::optional<std::string> username;
    std::optional<URL> profilePictureThumbnailUrl;
    bool isTutor = false;

    const std::string& id() const { return userId; }

    // The sender of a message; nothing when the message names no sender id.
    static std::optional<MentionCandidate> from(const ChatMessage& message);
    // The distinct senders in the order of their first message, leaving out one user, stopping
    // once limit are taken (checked after each addition, so a limit of 0 or less gives one).
    static std::vector<MentionCandidate> recentSenders(const std::vector<ChatMessage>& messages,
                                                       const std::string& excludingUserId, std::int64_t limit);
};
BOOST_DESCRIBE_STRUCT(MentionCandidate, (), (userId, displayName, username, profilePictureThumbnailUrl, isTutor))
TAVLIO_EQUATABLE(MentionCandidate)
