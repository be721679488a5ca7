/*
 * Reads RemoteNotificationData from a deep link or a JSON payload, and writes it back as JSON. One
 * table pairs each optional string field with its key, and the link reader, the decoder and the
 * encoder all walk it, so an entry added there reaches all three. The notification type stays
 * outside the table, because a payload must carry it while a link holds it in its path.
 */
#include "Platform/RemoteNotificationData.hpp"
#include "Codec/Codable.hpp"

#include <array>
#include <utility>

#include "Foundation/URLComponents.hpp"

namespace {

using StringField = std::optional<std::string> RemoteNotificationData::*;

// The string fields in declaration order with their wire keys.
constexpr std::array<std::pair<std::string_view, StringField>, 9> kStringFields{{
    {"user_first_name", &RemoteNotificationData::user_first_name},
    {"user_id", &RemoteNotificationData::user_id},
    {"conversation_id", &RemoteNotificationData::conversation_id},
    {"message_id", &RemoteNotificationData::message_id},
    {"channel", &RemoteNotificationData::channel},
    {"channel_key", &RemoteNotificationData::channel_key},
    {"sending_user_id", &RemoteNotificationData::sending_user_id},
    {"sender_name", &RemoteNotificationData::sender_name},
    {"sender_profile_picture_url", &RemoteNotificationData::sender_profile_picture_url},
}};

constexpr std::string_view kTypeKey = "type";

}  // namespace

RemoteNotificationDataError::RemoteNotificationDataError(Code code)
    : Error(errorDomain, static_cast<long>(code),
            code == Code::invalidURL ? "The deep link is not a URL."
                                     : "The deep link's path names no notification type."),
      kind_(code) {}

RemoteNotificationData RemoteNotificationData::fromURL(std::string_view text) {
    const auto url = URL::parse(text);
    if (!url) throw RemoteNotificationDataError(RemoteNotificationDataError::Code::invalidURL);
    return fromURL(*url);
}

RemoteNotificationData RemoteNotificationData::fromURL(const URL& url) {
    const std::vector<std::string> components = URLComponents::pathComponents(url);
    // The leading slash counts as a component of its own: "/open/message" gives "/", "open" and
    // "message", so the type sits at index 2 and three components are the least that will do.
    if (components.size() < 3)
        throw RemoteNotificationDataError(RemoteNotificationDataError::Code::invalidNotificationType);
    RemoteNotificationData data;
    data.notification_type =
        codec::enumFromRawValue<RemoteNotificationType>(components[2]).value_or(RemoteNotificationType::unknown);
    const std::vector<URLComponents::QueryItem> items = URLComponents::queryItems(url);
    for (const auto& [key, field] : kStringFields) {
        // The first item with the key wins even when it carries no value, so
        // "?user_id=a&user_id=b" gives "a". A key the query lacks leaves its field empty.
        for (const auto& item : items) {
            if (item.name != key) continue;
            data.*field = item.value;
            break;
        }
    }
    return data;
}

namespace codec {

void Coding<RemoteNotificationData>::decode(Decoder& d, Element e, RemoteNotificationData& out) {
    if (!e.is_object()) d.throwTypeMismatch("Dictionary<String, Any>", e);
    // The unchecked access relies on the object test above.
    auto object = e.get_object().value_unsafe();
    auto find = [&](std::string_view key) -> std::optional<Element> {
        for (auto field : object)
            if (field.key == key) return field.value;
        return std::nullopt;
    };
    const auto type = find(kTypeKey);
    if (!type) d.throwKeyNotFound(kTypeKey);
    {
        // The scope keeps the key on the decoder's path while its value is read, and ends before
        // the string fields open scopes of their own.
        PathScope scope(d, kTypeKey);
        if (type->is_null()) d.throwValueNotFound("RemoteNotificationType");
        decodeValue(d, *type, out.notification_type);
    }
    for (const auto& [key, field] : kStringFields) {
        const auto value = find(key);
        // A missing key and an explicit null both clear the field, so nothing that out held before
        // survives.
        if (!value || value->is_null()) {
            out.*field = std::nullopt;
            continue;
        }
        PathScope scope(d, key);
        std::string text;
        decodeValue(d, *value, text);
        out.*field = std::move(text);
    }
}

JSONValue Coding<RemoteNotificationData>::encode(Encoder&, const RemoteNotificationData& value) {
    JSONValue::Object object;
    object.emplace(std::string(kTypeKey), JSONValue(rawValue(value.notification_type)));
    // An empty field is left out rather than written as null; decode reads both the same way.
    for (const auto& [key, field] : kStringFields)
        if (const auto& text = value.*field) object.emplace(std::string(key), JSONValue(*text));
    return JSONValue(std::move(object));
}

}  // namespace codec
