#include <gtest/gtest.h>

#include <functional>

#include "API/APIClientFixture.hpp"
#include "API/Community.hpp"
#include "API/ConversationEndpoints.hpp"
#include "API/DM.hpp"
#include "API/EndpointCases.hpp"
#include "API/InnerCircleEndpoints.hpp"
#include "API/LiveSessions.hpp"
#include "API/SupportChat.hpp"
#include "API/Voice.hpp"
#include "Foundation/Console.hpp"
#include "support/Decoding.hpp"
#include "support/TimeZoneScope.hpp"
#include "API/ClientEnvironment.hpp"

using namespace api_testing;
using testing_support::fixture;

namespace {

class CommunityEndpoints : public APIClientTest {};

}  // namespace

TEST_F(CommunityEndpoints, ChatEndpoints) {
    const std::string page = fixture("contracts/PaginatedChatMessages.json");
    const std::string message = fixture("contracts/ChatMessage.json");
    const std::string toggled = R"({"action":"added"})";
    const std::string candidates =
        "[" + fixture("community/mention_candidate_full.json") + R"(,{"user_id":"t","display_name":"Jiwoo","is_tutor":true}])";
    using API::Community::SendChatMessageBody;

    const EndpointCase cases[] = {
        {"messages: channel and limit",
         [] { return encoded(API::Community::messages("tutor_jiwoo", std::nullopt, 30)); },
         "GET",
         "/community/chat/messages",
         {{"limit", "30"}, {"channel", "tutor_jiwoo"}},
         std::nullopt,
         page},
        {"messages: empty before-id is sent",
         [] { return encoded(API::Community::messages("c", QString(""), 30)); },
         "GET",
         "/community/chat/messages",
         {{"limit", "30"}, {"channel", "c"}, {"before_id", ""}},
         std::nullopt,
         page},
        {"messages: every item, negative limit unchecked",
         [] {
             return encoded(
                 API::Community::messages("c&x=1", QString("m9"), -5, QString("m1"), QString("l/1"), QString("t")));
         },
         "GET",
         "/community/chat/messages",
         {{"limit", "-5"},
          {"channel", "c&x=1"},
          {"before_id", "m9"},
          {"thread_parent_id", "m1"},
          {"lesson_id", "l/1"},
          {"tutor_id", "t"}},
         std::nullopt,
         page},
        {"chats",
         [] { return encoded(API::Community::chats()); },
         "GET",
         "/community/chats",
         {},
         std::nullopt,
         fixture("contracts/ChatsResponse.json")},
        {"messages by lesson",
         [] { return encoded(API::Community::messagesByLesson("lesson-3")); },
         "GET",
         "/community/chat/messages/by_lesson",
         {{"lesson_id", "lesson-3"}},
         std::nullopt,
         fixture("contracts/MessagesByLessonResponse.json")},
        {"send: nothing",
         [] { return encoded(API::Community::sendMessage({})); },
         "POST",
         "/community/chat/messages",
         {},
         "{}",
         message},
        {"send: text only",
         [] { return encoded(API::Community::sendMessage({.text = "hi"})); },
         "POST",
         "/community/chat/messages",
         {},
         R"({"text":"hi"})",
         message},
        {"send: everything",
         [] {
             return encoded(API::Community::sendMessage(
                 SendChatMessageBody{.text = "Hi @Mina",
                                     .mediaUrls = std::vector<std::string>{"https://media.tavlio.app/chat/1.jpg"},
                                     .threadParentId = "m0",
                                     .captionSegmentId = "seg-12",
                                     .lessonId = "lesson-3",
                                     .mentions = std::vector<MentionSpan>{{"learner-2", 3, 5}},
                                     .type = "question",
                                     .tutorId = "tutor-jiwoo"}));
         },
         "POST",
         "/community/chat/messages",
         {},
         R"({"text":"Hi @Mina","media_urls":["https://media.tavlio.app/chat/1.jpg"],"thread_parent_id":"m0",
             "caption_segment_id":"seg-12","lesson_id":"lesson-3","mentions":[{"user_id":"learner-2","start":3,"length":5}],
             "type":"question","tutor_id":"tutor-jiwoo"})",
         message},
        {"delete: the id is one segment",
         [] { return dropped(API::Community::deleteMessage("m/1?x")); },
         "DELETE",
         "/community/chat/m%2F1%3Fx",
         {},
         std::nullopt,
         "not json at all",
         JSONValue(nullptr)},
        {"delete: an empty answer",
         [] { return dropped(API::Community::deleteMessage("m1")); },
         "DELETE",
         "/community/chat/m1",
         {},
         std::nullopt,
         "",
         JSONValue(nullptr)},
        {"flag: empty reason",
         [] { return dropped(API::Community::flagMessage("m1", "")); },
         "POST",
         "/community/chat/flag",
         {},
         R"({"message_id":"m1","reason":""})",
         "",
         JSONValue(nullptr)},
        {"reaction on a message",
         [] { return encoded(API::Community::toggleMessageReaction("m1", "👍")); },
         "POST",
         "/community/chat/reactions",
         {},
         R"({"message_id":"m1","emoji":"👍"})",
         toggled},
        {"reaction: no target",
         [] { return encoded(API::Community::toggleAnnotationReaction(std::nullopt, std::nullopt, "👍")); },
         "POST",
         "/community/chat/reactions",
         {},
         R"({"emoji":"👍"})",
         toggled},
        {"reaction: both annotations",
         [] { return encoded(API::Community::toggleAnnotationReaction(QString("ca1"), QString("va1"), "🔥")); },
         "POST",
         "/community/chat/reactions",
         {},
         R"({"caption_annotation_id":"ca1","vocab_annotation_id":"va1","emoji":"🔥"})",
         toggled},
        {"mention candidates: no query",
         [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", std::nullopt)); },
         "GET",
         "/community/chat/mention_candidates",
         {{"channel_key", "tutor_jiwoo"}},
         std::nullopt,
         candidates},
        {"mention candidates: empty query",
         [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", QString(""))); },
         "GET",
         "/community/chat/mention_candidates",
         {{"channel_key", "tutor_jiwoo"}},
         std::nullopt,
         "[]"},
        {"mention candidates: a query",
         [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", QString("mi"))); },
         "GET",
         "/community/chat/mention_candidates",
         {{"channel_key", "tutor_jiwoo"}, {"query", "mi"}},
         std::nullopt,
         candidates},
        {"upload address",
         [] { return encoded(API::Community::requestUploadUrl("image/jpeg", std::nullopt)); },
         "POST",
         "/community/chat/upload-url",
         {},
         R"({"content_type":"image/jpeg"})",
         fixture("contracts/ChatMediaUploadUrls.json")},
        {"upload address for a tutor",
         [] { return encoded(API::Community::requestUploadUrl("video/mp4", QString("t1"))); },
         "POST",
         "/community/chat/upload-url",
         {},
         R"({"content_type":"video/mp4","tutor_id":"t1"})",
         fixture("contracts/ChatMediaUploadUrls.json")},
        {"translate",
         [] { return encoded(API::Community::translateMessage("이거 하나 주세요.")); },
         "POST",
         "/community/chat/translate",
         {},
         R"({"text":"이거 하나 주세요."})",
         fixture("contracts/API.Community.TranslateChatMessageResponse.json")},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(CommunityEndpoints, LearnerActivityAndPokes) {
    testing_support::TimeZoneScope zone("Asia/Seoul");
    const std::string activity = fixture("contracts/CommunityActivity.json");
    const std::string pokes = fixture("contracts/TodaysPokesResponse.json");
    const JSONValue pokeList = JSONValue(codec::parseJSON(pokes)["pokes"]);
    const QString timezone = APIClient::timeZoneIdentifier();
    ASSERT_FALSE(timezone.isEmpty());

    const EndpointCase cases[] = {
        {"active learners",
         [] { return encoded(API::Community::activeLearners(40, 20)); },
         "GET",
         "/community/active-learners",
         {{"offset", "40"}, {"limit", "20"}},
         std::nullopt,
         fixture("contracts/ActiveLearnersResponse.json")},
        {"activity",
         [] { return encoded(API::Community::activity(0, -1)); },
         "GET",
         "/community/activity",
         {{"offset", "0"}, {"limit", "-1"}},
         std::nullopt,
         activity},
        {"completions send the time zone",
         [] { return encoded(API::Community::completions(20, 10)); },
         "GET",
         "/community/completions",
         {{"offset", "20"}, {"limit", "10"}, {"timezone", timezone}},
         std::nullopt,
         activity},
        {"a learner's profile: the id is one segment",
         [] { return encoded(API::Community::user("learner/2")); },
         "GET",
         "/community/user/learner%2F2",
         {},
         std::nullopt,
         fixture("contracts/FullUser.json")},
        {"pokes",
         [] { return encoded(API::Community::pokes()); },
         "GET",
         "/community/pokes",
         {},
         std::nullopt,
         pokes,
         pokeList},
        {"pokes: none today",
         [] { return encoded(API::Community::pokes()); },
         "GET",
         "/community/pokes",
         {},
         std::nullopt,
         R"({"pokes":[]})",
         JSONValue::array()},
        {"send a poke",
         [] { return dropped(API::Community::sendPoke("learner-2", PokeType::nudge, std::nullopt, std::nullopt)); },
         "POST",
         "/community/pokes",
         {},
         R"({"receiving_user_id":"learner-2","poke_type":"nudge"})",
         "",
         JSONValue(nullptr)},
        {"send a poke with an empty message",
         [] { return dropped(API::Community::sendPoke("learner-2", PokeType::encourage, QString(""), QString("💪"))); },
         "POST",
         "/community/pokes",
         {},
         R"({"receiving_user_id":"learner-2","poke_type":"encourage","message":"","emoji":"💪"})",
         "{}",
         JSONValue(nullptr)},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(CommunityEndpoints, ConversationsCirclesAndLiveSessions) {
    const std::string conversation = fixture("contracts/ConversationPayload.json");
    // The payload's fixture carries keys the record does not read: compare with its own decoding.
    const JSONValue payload = codec::encodeToValue(codec::decode<ConversationPayload>(conversation));
    const std::string waitlist = fixture("contracts/WaitlistOpResponse.json");
    const EndpointCase cases[] = {
        {"conversation: without a lesson",
         [] { return encoded(API::Conversations::create("tutor-1", std::nullopt)); },
         "POST",
         "/conversations",
         {},
         R"({"tutor_id":"tutor-1"})",
         conversation,
         payload},
        {"conversation: with a lesson",
         [] { return encoded(API::Conversations::create("tutor-1", QString("lesson-3"))); },
         "POST",
         "/conversations",
         {},
         R"({"tutor_id":"tutor-1","lesson_id":"lesson-3"})",
         conversation,
         payload},
        {"conversation: fetch",
         [] { return encoded(API::Conversations::fetch("conv/5")); },
         "GET",
         "/conversations/conv%2F5",
         {},
         std::nullopt,
         conversation,
         payload},
        {"conversation: room token",
         [] { return encoded(API::Conversations::requestLiveKitToken("conv-5")); },
         "POST",
         "/conversations/conv-5/livekit-token",
         {},
         std::nullopt,
         fixture("contracts/API.Conversations.LiveKitTokenResponse.json")},
        {"circles: available",
         [] { return encoded(API::InnerCircles::available()); },
         "GET",
         "/inner-circles/available",
         {},
         std::nullopt,
         fixture("contracts/AvailableInnerCirclesResponse.json")},
        {"circles: mine",
         [] { return encoded(API::InnerCircles::mine()); },
         "GET",
         "/inner-circles/me",
         {},
         std::nullopt,
         fixture("contracts/MyInnerCircleResponse.json")},
        {"circles: none of mine",
         [] { return encoded(API::InnerCircles::mine()); },
         "GET",
         "/inner-circles/me",
         {},
         std::nullopt,
         "{}"},
        {"circles: switch to an empty id",
         [] { return dropped(API::InnerCircles::switchCircle("")); },
         "POST",
         "/inner-circles/me/switch",
         {},
         R"({"target_inner_circle_id":""})",
         "",
         JSONValue(nullptr)},
        {"waitlist: join",
         [] { return encoded(API::InnerCircles::joinWaitlist("w/1")); },
         "POST",
         "/inner-circles/waitlist/w%2F1",
         {},
         std::nullopt,
         waitlist},
        {"waitlist: leave",
         [] { return encoded(API::InnerCircles::leaveWaitlist("w/1")); },
         "POST",
         "/inner-circles/waitlist/w%2F1/leave",
         {},
         std::nullopt,
         waitlist},
        {"live: current",
         [] { return encoded(API::LiveSessions::current()); },
         "GET",
         "/live-sessions/current",
         {},
         std::nullopt,
         fixture("contracts/CurrentLiveSessionsResponse.json")},
        {"live: none current",
         [] { return encoded(API::LiveSessions::current()); },
         "GET",
         "/live-sessions/current",
         {},
         std::nullopt,
         "{}"},
        {"live: join",
         [] { return dropped(API::LiveSessions::join("live-1")); },
         "POST",
         "/live-sessions/live-1/join",
         {},
         std::nullopt,
         "<html>ok</html>",
         JSONValue(nullptr)},
        {"live: review prompted with an empty id",
         [] { return dropped(API::LiveSessions::markReviewPrompted("")); },
         "POST",
         "/live-sessions/review-prompted",
         {},
         R"({"classroom_id":""})",
         "",
         JSONValue(nullptr)},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(CommunityEndpoints, DirectMessagesSupportChatAndVoice) {
    const std::string page = fixture("contracts/PaginatedChatMessages.json");
    const std::string message = fixture("contracts/ChatMessage.json");
    const std::string urls = fixture("contracts/ChatMediaUploadUrls.json");
    const EndpointCase cases[] = {
        {"dm: open a thread",
         [] { return encoded(API::DM::createOrFindThread("learner-2")); },
         "POST",
         "/dm/threads",
         {},
         R"({"other_user_id":"learner-2"})",
         fixture("contracts/DmCreateOrFindResponse.json")},
        {"dm: messages",
         [] { return encoded(API::DM::messages("dm-1", std::nullopt, 50)); },
         "GET",
         "/dm/messages",
         {{"channel_key", "dm-1"}, {"limit", "50"}},
         std::nullopt,
         page},
        {"dm: older messages",
         [] { return encoded(API::DM::messages("dm-1", QString("m9"), 50)); },
         "GET",
         "/dm/messages",
         {{"channel_key", "dm-1"}, {"limit", "50"}, {"before_id", "m9"}},
         std::nullopt,
         page},
        {"dm: threads",
         [] { return encoded(API::DM::threads()); },
         "GET",
         "/dm/threads",
         {},
         std::nullopt,
         fixture("contracts/DmThreadsResponse.json")},
        {"dm: unmute",
         [] { return encoded(API::DM::setMuted("dm-1", false)); },
         "PATCH",
         "/dm/mute",
         {},
         R"({"channel_key":"dm-1","muted":false})",
         fixture("contracts/DmMuteResponse.json")},
        {"dm: send the key only",
         [] { return encoded(API::DM::sendMessage("dm-1", std::nullopt, std::nullopt)); },
         "POST",
         "/dm/messages",
         {},
         R"({"channel_key":"dm-1"})",
         message},
        {"dm: send empty media",
         [] { return encoded(API::DM::sendMessage("dm-1", QString("hi"), std::vector<QString>{})); },
         "POST",
         "/dm/messages",
         {},
         R"({"channel_key":"dm-1","text":"hi","media_urls":[]})",
         message},
        {"support: messages",
         [] { return encoded(API::SupportChat::messages(std::nullopt, 25)); },
         "GET",
         "/support-chat/messages",
         {{"limit", "25"}},
         std::nullopt,
         page},
        {"support: older messages",
         [] { return encoded(API::SupportChat::messages(QString("m3"), 25)); },
         "GET",
         "/support-chat/messages",
         {{"limit", "25"}, {"before_id", "m3"}},
         std::nullopt,
         page},
        {"support: upload address",
         [] { return encoded(API::SupportChat::requestUploadUrl("")); },
         "POST",
         "/support-chat/upload-url",
         {},
         R"({"content_type":""})",
         urls},
        {"support: send nothing",
         [] { return encoded(API::SupportChat::sendMessage(std::nullopt, std::nullopt)); },
         "POST",
         "/support-chat/messages",
         {},
         "{}",
         message},
        {"support: send media",
         [] {
             return encoded(
                 API::SupportChat::sendMessage(std::nullopt, std::vector<QString>{"https://media.tavlio.app/1.jpg"}));
         },
         "POST",
         "/support-chat/messages",
         {},
         R"({"media_urls":["https://media.tavlio.app/1.jpg"]})",
         message},
        {"voice: active rooms",
         [] { return encoded(API::Voice::activeRooms()); },
         "GET",
         "/voice/rooms/active",
         {},
         std::nullopt,
         fixture("contracts/API.Voice.ActiveRoomsResponse.json")},
        {"voice: room token",
         [] { return encoded(API::Voice::requestRoomToken("abc")); },
         "POST",
         "/voice/rooms/abc/token",
         {},
         std::nullopt,
         fixture("contracts/API.Voice.VoiceTokenResponse.json")},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Ids that cannot name a resource are refused before anything is sent.
TEST_F(CommunityEndpoints, UnusableIdsAreRefusedBeforeSending) {
    const std::function<QCoro::Task<JSONValue>()> calls[] = {
        [] { return encoded(API::Community::user("")); },
        [] { return dropped(API::Community::deleteMessage("..")); },
        [] { return encoded(API::Conversations::fetch("")); },
        [] { return encoded(API::Conversations::requestLiveKitToken(".")); },
        [] { return encoded(API::InnerCircles::joinWaitlist("")); },
        [] { return dropped(API::LiveSessions::join("")); },
        [] { return encoded(API::Voice::requestRoomToken("..")); },
    };
    for (const auto& call : calls) EXPECT_THROW((void)await(call()), BackendError);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CommunityEndpoints, FailuresReachTheCallerUnchanged) {
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        ServiceDouble::Response answer;
        std::function<QCoro::Task<JSONValue>()> call;
        std::optional<DecodingError::Kind> decoding;  // nothing: a rejection
    };
    const Case cases[] = {
        {"candidates as an object", "GET", "/community/chat/mention_candidates", ServiceDouble::Response::json("{}"),
         [] { return encoded(API::Community::mentionCandidates("c", std::nullopt)); },
         DecodingError::Kind::typeMismatch},
        {"by lesson without messages", "GET", "/community/chat/messages/by_lesson", ServiceDouble::Response::json("{}"),
         [] { return encoded(API::Community::messagesByLesson("l")); }, DecodingError::Kind::keyNotFound},
        {"by lesson with a broken message", "GET", "/community/chat/messages/by_lesson",
         ServiceDouble::Response::json(R"({"messages":[{"id":"m"}]})"),
         [] { return encoded(API::Community::messagesByLesson("l")); }, DecodingError::Kind::keyNotFound},
        {"translation without its text", "POST", "/community/chat/translate", ServiceDouble::Response::json("{}"),
         [] { return encoded(API::Community::translateMessage("x")); }, DecodingError::Kind::keyNotFound},
        {"pokes without pokes", "GET", "/community/pokes", ServiceDouble::Response::json("{}"),
         [] { return encoded(API::Community::pokes()); }, DecodingError::Kind::keyNotFound},
        {"active learners without the more-flag", "GET", "/community/active-learners",
         ServiceDouble::Response::json(R"({"users":[]})"),
         [] { return encoded(API::Community::activeLearners(0, 20)); }, DecodingError::Kind::keyNotFound},
        {"a conversation that is not one", "GET", "/conversations/c1", ServiceDouble::Response::json(R"({"id":"c1"})"),
         [] { return encoded(API::Conversations::fetch("c1")); }, DecodingError::Kind::keyNotFound},
        {"a room token without its room", "POST", "/conversations/c1/livekit-token",
         ServiceDouble::Response::json(R"({"url":"wss://r","token":"room-token-0002-secret"})"),
         [] { return encoded(API::Conversations::requestLiveKitToken("c1")); }, DecodingError::Kind::keyNotFound},
        {"deleting a message the service refuses", "DELETE", "/community/chat/m1",
         ServiceDouble::Response::json(R"({"message":"not yours"})", 403),
         [] { return dropped(API::Community::deleteMessage("m1")); }, std::nullopt},
        {"joining a full waitlist", "POST", "/inner-circles/waitlist/w1",
         ServiceDouble::Response::json(R"({"message":"full"})", 409),
         [] { return encoded(API::InnerCircles::joinWaitlist("w1")); }, std::nullopt},
        {"a failed poke", "POST", "/community/pokes", ServiceDouble::Response::empty(500),
         [] { return dropped(API::Community::sendPoke("u", PokeType::nudge, std::nullopt, std::nullopt)); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute(c.method, c.path, c.answer);
        if (c.decoding) {
            EXPECT_EQ(failure<DecodingError>(c.call()).kind(), *c.decoding);
        } else {
            EXPECT_EQ(failure<BackendError>(c.call()).statusCode, ErrorStatusCode(c.answer.status));
        }
    }
}

TEST_F(CommunityEndpoints, RoomTokensAreSecrets) {
    server.setRoute("POST", "/voice/rooms/r1/token",
                    ServiceDouble::Response::json(QByteArray::fromStdString(fixture("contracts/API.Voice.VoiceTokenResponse.json"))));
    server.setRoute("POST", "/conversations/c1/livekit-token",
                    ServiceDouble::Response::json(QByteArray::fromStdString(fixture("contracts/API.Conversations.LiveKitTokenResponse.json"))));
    EXPECT_EQ(await(API::Voice::requestRoomToken("r1")).token, "voice-token-0001-secret");
    EXPECT_EQ(await(API::Conversations::requestLiveKitToken("c1")).token, "room-token-0001-secret");
    Console::print("tokens voice-token-0001-secret room-token-0001-secret");
    for (const auto& line : console) {
        EXPECT_EQ(line.find("voice-token-0001-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("room-token-0001-secret"), std::string::npos) << line;
    }
    Console::forgetSecret("voice_room_token");
    Console::forgetSecret("conversation_room_token");
}
