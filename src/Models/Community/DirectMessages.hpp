#pragma once

// One-to-one threads between learners: thread summaries, the answers of the direct-message
// endpoints and their request bodies. A thread is named by its channel key, which the client
// only stores and sends back.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Models/Community/ChatMessages.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/MiniUser.hpp"

struct DmThreadSummary {
    std::string channelKey;  // the identity
    MiniUser otherUser;
    std::optional<ChatMessage> lastMessage;
    std::string lastMessageAt;  // ISO-8601 text as sent
    bool isMuted = false;

    const std::string& id() const { return channelKey; }
    // Nothing for text that is not an internet date-time (fractions of a second included).
    std::optional<Date> lastMessageDate() const { return DateFormat::parseInternetDateTime(lastMessageAt); }
};
BOOST_DESCRIBE_STRUCT(DmThreadSummary, (), (channelKey, otherUser, lastMessage, lastMessageAt, isMuted))
TAVLIO_EQUATABLE(DmThreadSummary)

struct DmThreadsResponse {
    std::vector<DmThreadSummary> threads;
};
BOOST_DESCRIBE_STRUCT(DmThreadsResponse, (), (threads))

struct DmCreateOrFindResponse {
    std::string channelKey;
    MiniUser otherUser;
    bool isMuted = false;
};
BOOST_DESCRIBE_STRUCT(DmCreateOrFindResponse, (), (channelKey, otherUser, isMuted))

struct DmMuteResponse {
    std::string channelKey;
    bool isMuted = false;
};
BOOST_DESCRIBE_STRUCT(DmMuteResponse, (), (channelKey, isMuted))

namespace API::DM {

struct CreateOrFindBody {
    std::string otherUserId;
};
BOOST_DESCRIBE_STRUCT(CreateOrFindBody, (), (otherUserId))

struct MuteChannelBody {
    std::string channelKey;
    bool muted = false;
};
BOOST_DESCRIBE_STRUCT(MuteChannelBody, (), (channelKey, muted))

struct SendDmMessageBody {
    std::string channelKey;
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> mediaUrls;
};
BOOST_DESCRIBE_STRUCT(SendDmMessageBody, (), (channelKey, text, mediaUrls))

}  // namespace API::DM
