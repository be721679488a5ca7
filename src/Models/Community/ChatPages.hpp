#pragma once

// What the chat endpoints answer with: a page of messages, the overview of the user's
// channels, and a pair of media upload addresses.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Community/ChatMessages.hpp"

struct PaginatedChatMessages {
    std::vector<ChatMessage> messages;
    bool hasMore = false;
    std::optional<std::string> nextCursor;  // the service's token, not interpreted
};
BOOST_DESCRIBE_STRUCT(PaginatedChatMessages, (), (messages, hasMore, nextCursor))

struct ChatSummary {
    std::string channel;
    std::optional<std::string> tutorId;
    std::vector<ChatMessage> messages;
    bool hasMore = false;
    std::optional<std::string> nextCursor;
};
BOOST_DESCRIBE_STRUCT(ChatSummary, (), (channel, tutorId, messages, hasMore, nextCursor))

struct ChatsResponse {
    std::vector<ChatSummary> chats;
};
BOOST_DESCRIBE_STRUCT(ChatsResponse, (), (chats))

// Both addresses stay text: the client does not parse them when it decodes.
struct ChatMediaUploadUrls {
    std::string uploadUrl;
    std::string downloadUrl;
};
BOOST_DESCRIBE_STRUCT(ChatMediaUploadUrls, (), (uploadUrl, downloadUrl))
