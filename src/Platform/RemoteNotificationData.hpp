#pragma once

// What a push notification or a deep link announces: the kind of event and the identifiers and
// names that go with it. Built from a push payload (decoded with its keys matched exactly, not
// by the service's snake_case rule) or from a deep link's path and query.

#include <optional>
#include <string>
#include <string_view>

#include <boost/describe.hpp>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Error.hpp"
#include "Foundation/JSONValue.hpp"

class URL;

enum class RemoteNotificationType {
    message,
    unlock,
    support_message,
    poke,
    tutor_chat_message,
    chat_message,
    dm_message,
    support_chat,
    unknown,
};

// A type this build does not know yet is `unknown`, never an error: newer servers add kinds.
template <>
struct codec::EnumStrings<RemoteNotificationType> {
    static constexpr auto table = codec::stringTable<RemoteNotificationType>({
        {RemoteNotificationType::message, "message"},
        {RemoteNotificationType::unlock, "unlock"},
        {RemoteNotificationType::support_message, "support_message"},
        {RemoteNotificationType::poke, "poke"},
        {RemoteNotificationType::tutor_chat_message, "tutor_chat_message"},
        {RemoteNotificationType::chat_message, "chat_message"},
        {RemoteNotificationType::dm_message, "dm_message"},
        {RemoteNotificationType::support_chat, "support_chat"},
        {RemoteNotificationType::unknown, "unknown"},
    });
    static constexpr RemoteNotificationType fallback = RemoteNotificationType::unknown;
};

// Why a deep link gave no notification data.
class RemoteNotificationDataError : public Error {
public:
    enum class Code { invalidURL = 1, invalidNotificationType = 2 };
    static constexpr const char* errorDomain = "RemoteNotificationDataError";
    explicit RemoteNotificationDataError(Code code);
    Code kind() const { return kind_; }

private:
    Code kind_;
};

struct RemoteNotificationData {
    RemoteNotificationType notification_type = RemoteNotificationType::unknown;
    std::optional<std::string> user_first_name;
    std::optional<std::string> user_id;
    std::optional<std::string> conversation_id;
    std::optional<std::string> message_id;
    std::optional<std::string> channel;
    std::optional<std::string> channel_key;
    std::optional<std::string> sending_user_id;
    std::optional<std::string> sender_name;
    std::optional<std::string> sender_profile_picture_url;

    bool operator==(const RemoteNotificationData&) const = default;

    // Reads a deep link: the type is the second path segment (an unlisted one is `unknown`),
    // the other fields the first query item of each key. Throws RemoteNotificationDataError:
    // invalidURL for text that is no URL, invalidNotificationType for a path of fewer than two
    // segments. Scheme, host and the first segment are not examined.
    static RemoteNotificationData fromURL(const URL& url);
    static RemoteNotificationData fromURL(std::string_view text);
};
BOOST_DESCRIBE_STRUCT(RemoteNotificationData, (),
                      (notification_type, user_first_name, user_id, conversation_id, message_id, channel, channel_key,
                       sending_user_id, sender_name, sender_profile_picture_url))

// Exact keys: the payload's keys are its fields' own names, and "type" for the kind.
template <>
struct codec::Coding<RemoteNotificationData> {
    static void decode(Decoder& d, Element e, RemoteNotificationData& out);
    static JSONValue encode(Encoder& e, const RemoteNotificationData& value);
};
