/*
 * Converts a message's sender to and from its wire text through the codec's enum strings.
 */
#include "Models/Lessons/Conversations.hpp"

std::string_view rawValue(ConversationMessage::SenderType sender) { return codec::rawValue(sender); }

std::optional<ConversationMessage::SenderType> senderTypeFromRawValue(std::string_view text) {
    return codec::enumFromRawValue<ConversationMessage::SenderType>(text);
}
