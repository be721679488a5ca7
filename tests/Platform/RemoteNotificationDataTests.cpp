/*
 * Checks how notification data is read from links and from JSON payloads, and how it is written
 * back. A link gives its type through the second path segment and its other fields through query
 * items, while a payload uses exact JSON keys. Both routes map an unrecognised type string to
 * unknown instead of failing. A link without a usable type segment, or a payload with a missing or
 * mistyped value, throws an error whose kind the tests compare.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/URL.hpp"
#include "Platform/RemoteNotificationData.hpp"

namespace remote_notification_data_tests {
namespace {

using Type = RemoteNotificationType;

TEST(RemoteNotificationDataTest, ReadsTheTypeFromTheSecondPathSegment) {
    struct Case {
        const char* link;
        Type type;
    };
    // The host is not a path segment, so in the first link "notification" is segment one and
    // "poke" is segment two. A type in the query does not override the path, matching is
    // case-sensitive, later segments are ignored, and %5F is decoded to an underscore before the
    // lookup.
    const std::vector<Case> cases{
        {"tavlio://open/notification/poke", Type::poke},
        {"https://tavlio.example/n/dm_message?type=poke", Type::dm_message},
        {"tavlio://open/notification/Poke", Type::unknown},
        {"tavlio://open/notification/waves", Type::unknown},
        {"tavlio://open/notification/unknown", Type::unknown},
        {"tavlio://open/notification/support_chat/more/segments", Type::support_chat},
        {"tavlio://open/a/tutor%5Fchat%5Fmessage", Type::tutor_chat_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(RemoteNotificationData::fromURL(c.link).notification_type, c.type);
    }
}

TEST(RemoteNotificationDataTest, ALinkWithoutASecondSegmentOrNoURLFails) {
    struct Case {
        const char* link;
        RemoteNotificationDataError::Code code;
    };
    // In the first link "poke" is only the first segment, and its query type does not stand in for
    // the missing second one. The empty segment in "//poke" does not move "poke" into second place
    // either. The last link fails earlier, as a URL, because a scheme may not start with a digit.
    const std::vector<Case> cases{
        {"tavlio://open/poke?type=poke&user_id=1&message_id=2",
         RemoteNotificationDataError::Code::invalidNotificationType},
        {"tavlio://open", RemoteNotificationDataError::Code::invalidNotificationType},
        {"tavlio://open//poke", RemoteNotificationDataError::Code::invalidNotificationType},
        {"", RemoteNotificationDataError::Code::invalidURL},
        {"1tavlio://open/a/poke", RemoteNotificationDataError::Code::invalidURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        try {
            RemoteNotificationData::fromURL(c.link);
            // Reached only if nothing was thrown; without it a link that is wrongly accepted would
            // pass silently.
            ADD_FAILURE() << "read";
        } catch (const RemoteNotificationDataError& error) {
            EXPECT_EQ(error.kind(), c.code);
            EXPECT_EQ(error.domain(), "RemoteNotificationDataError");
        }
    }
}

TEST(RemoteNotificationDataTest, FieldsComeFromTheFirstQueryItemOfTheirKey) {
    // Repeated keys, a key without "=", an empty value, a key differing only in case and
    // percent-encoded values are all combined in one link.
    const auto data = RemoteNotificationData::fromURL(
        "tavlio://open/n/chat_message?user_id=first&user_id=second&conversation_id&channel=&"
        "sender_name=Min%20Ji&Sender_name=other&channel_key=a%2Fb&sender_profile_picture_url=https%3A%2F%2Fx%2Fp.png");
    EXPECT_EQ(data.notification_type, Type::chat_message);
    EXPECT_EQ(data.user_id, "first");
    EXPECT_EQ(data.conversation_id, std::nullopt);  // an item without a value
    // "channel=" gives an empty string, unlike the bare "conversation_id" above, which gives no
    // value. Callers can tell the two apart.
    EXPECT_EQ(data.channel, "");
    EXPECT_EQ(data.sender_name, "Min Ji");
    // Decoding happens after the query is split, so an encoded slash ends up inside the value.
    EXPECT_EQ(data.channel_key, "a/b");
    EXPECT_EQ(data.sender_profile_picture_url, "https://x/p.png");
    EXPECT_EQ(data.user_first_name, std::nullopt);
    EXPECT_EQ(data.message_id, std::nullopt);
    EXPECT_EQ(data.sending_user_id, std::nullopt);
}

TEST(RemoteNotificationDataTest, DecodesPayloadsWithExactKeys) {
    const auto full = codec::decode<RemoteNotificationData>(
        R"({"type":"dm_message","user_first_name":"Ana","user_id":"u1","conversation_id":"c1","message_id":"m1",
            "channel":"ch","channel_key":"k","sending_user_id":"s1","sender_name":"Bo",
            "sender_profile_picture_url":"not a url","extra":1})");
    // The expected value is built by position, so reordering the struct's fields would break this
    // comparison. The picture URL is kept as text without being checked, and the extra key is
    // ignored.
    EXPECT_EQ(full,
              (RemoteNotificationData{Type::dm_message, "Ana", "u1", "c1", "m1", "ch", "k", "s1", "Bo", "not a url"}));

    // The camel-case "userId" is simply an unknown key, so user_id stays empty.
    const auto onlyType = codec::decode<RemoteNotificationData>(R"({"type":"brand_new_kind","userId":"camel"})");
    EXPECT_EQ(onlyType, RemoteNotificationData{.notification_type = Type::unknown});
    // For an optional field, an explicit null reads the same as a missing key.
    const auto nulls = codec::decode<RemoteNotificationData>(R"({"type":"poke","user_id":null})");
    EXPECT_EQ(nulls.user_id, std::nullopt);

    struct Failure {
        const char* body;
        DecodingError::Kind kind;
    };
    // The type is required: leaving it out, giving null and giving a number each fail with a
    // different kind. An optional field may be absent, but it must not hold the wrong type.
    const std::vector<Failure> failures{
        {R"({"user_id":"u1"})", DecodingError::Kind::keyNotFound},
        {R"({"type":3})", DecodingError::Kind::typeMismatch},
        {R"({"type":null})", DecodingError::Kind::valueNotFound},
        {R"({"type":"poke","user_id":7})", DecodingError::Kind::typeMismatch},
        {R"(["poke"])", DecodingError::Kind::typeMismatch},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.body);
        try {
            codec::decode<RemoteNotificationData>(f.body);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), f.kind);
        }
    }
}

TEST(RemoteNotificationDataTest, EncodesTypeAndPresentFieldsOnly) {
    // Absent fields are left out of the object, not written as null.
    EXPECT_EQ(codec::encodeToValue(RemoteNotificationData{.notification_type = Type::unknown}),
              JSONValue::object({{"type", "unknown"}}));
    const RemoteNotificationData data{.notification_type = Type::poke, .user_id = "u", .sender_name = "S"};
    EXPECT_EQ(codec::encodeToValue(data),
              JSONValue::object({{"type", "poke"}, {"user_id", "u"}, {"sender_name", "S"}}));
    // Encoding and decoding again must give an equal value, which ties the keys used by both
    // directions together.
    EXPECT_EQ(codec::decode<RemoteNotificationData>(codec::encode(data)), data);
}

}  // namespace
}  // namespace remote_notification_data_tests
