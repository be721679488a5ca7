/*
 * Checks the HTTP requests that the community, messaging, live session and voice functions send,
 * and what they hand back for a given answer. Four tests hold tables of EndpointCase rows and pass
 * them one by one to expectEndpoint with the test server. A row's lambda makes the API call when
 * it is run, and encoded or dropped turns its outcome into a JSONValue task, so calls with
 * different return types fit one table. The other tests cover ids refused before sending, failures
 * that must arrive as typed errors, and room tokens that must stay out of the console.
 */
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

namespace community_endpoints_tests {

using namespace api_testing;
using testing_support::fixture;

namespace {

// Gives the suite its own name and adds nothing to APIClientTest. The unnamed namespace keeps it
// apart from a class of the same name in another test file.
class CommunityEndpoints : public APIClientTest {};

}  // namespace

// Covers the chat calls. The rows pin down when an optional argument is left out of the request
// and when its empty value is still sent, which is not the same for each call.
TEST_F(CommunityEndpoints, ChatEndpoints) {
    const std::string page = fixture("contracts/PaginatedChatMessages.json");
    const std::string message = fixture("contracts/ChatMessage.json");
    const std::string toggled = R"({"action":"added"})";
    // An array of two candidates joined as text. The second has just user_id, display_name and
    // is_tutor, so a candidate must decode from those three keys alone.
    const std::string candidates =
        "[" + fixture("community/mention_candidate_full.json") + R"(,{"user_id":"t","display_name":"Jiwoo","is_tutor":true}])";
    using API::Community::SendChatMessageBody;

    // C++ requires designated initializers in the order the members are declared, so a row has to
    // keep the order used here. An absent before id adds no query item, while an empty one is sent
    // as before_id with an empty value. Mention candidates differ: an empty query is left out just
    // like an absent one. An id placed in the path is percent-encoded as one segment, so m/1?x
    // becomes m%2F1%3Fx and can neither open a new segment nor start a query.
    const EndpointCase cases[] = {
        {.name = "messages: channel and limit",
         .call = [] { return encoded(API::Community::messages("tutor_jiwoo", std::nullopt, 30)); },
         .method = "GET",
         .rawPath = "/community/chat/messages",
         .query = {{"limit", "30"}, {"channel", "tutor_jiwoo"}},
         .answer = page},
        {.name = "messages: empty before-id is sent",
         .call = [] { return encoded(API::Community::messages("c", QString(""), 30)); },
         .method = "GET",
         .rawPath = "/community/chat/messages",
         .query = {{"limit", "30"}, {"channel", "c"}, {"before_id", ""}},
         .answer = page},
        {.name = "messages: every item, negative limit unchecked",
         .call =
             [] {
                 // The limit stands third, between the before id and the thread parent, and goes
                 // out as -5 because the call does not range-check it. The channel c&x=1 must
                 // arrive as one query value; unescaped it would split into channel=c and a second
                 // item x=1.
                 return encoded(
                     API::Community::messages("c&x=1", QString("m9"), -5, QString("m1"), QString("l/1"), QString("t")));
             },
         .method = "GET",
         .rawPath = "/community/chat/messages",
         .query = {{"limit", "-5"},
                   {"channel", "c&x=1"},
                   {"before_id", "m9"},
                   {"thread_parent_id", "m1"},
                   {"lesson_id", "l/1"},
                   {"tutor_id", "t"}},
         .answer = page},
        {.name = "chats",
         .call = [] { return encoded(API::Community::chats()); },
         .method = "GET",
         .rawPath = "/community/chats",
         .answer = fixture("contracts/ChatsResponse.json")},
        {.name = "messages by lesson",
         .call = [] { return encoded(API::Community::messagesByLesson("lesson-3")); },
         .method = "GET",
         .rawPath = "/community/chat/messages/by_lesson",
         .query = {{"lesson_id", "lesson-3"}},
         .answer = fixture("contracts/MessagesByLessonResponse.json")},
        {.name = "send: nothing",
         .call = [] { return encoded(API::Community::sendMessage({})); },
         .method = "POST",
         .rawPath = "/community/chat/messages",
         .body = "{}",
         .answer = message},
        {.name = "send: text only",
         .call = [] { return encoded(API::Community::sendMessage({.text = "hi"})); },
         .method = "POST",
         .rawPath = "/community/chat/messages",
         .body = R"({"text":"hi"})",
         .answer = message},
        {.name = "send: everything",
         .call =
             [] {
                 // Fills the optional fields to pin their JSON keys, such as mediaUrls becoming
                 // media_urls. The mention span counts from zero: in "Hi @Mina" three characters
                 // come before the at sign, so start is 3, and "@Mina" gives length 5 with the
                 // sign included.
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
         .method = "POST",
         .rawPath = "/community/chat/messages",
         .body = R"({"text":"Hi @Mina","media_urls":["https://media.tavlio.app/chat/1.jpg"],"thread_parent_id":"m0",
             "caption_segment_id":"seg-12","lesson_id":"lesson-3","mentions":[{"user_id":"learner-2","start":3,"length":5}],
             "type":"question","tutor_id":"tutor-jiwoo"})",
         .answer = message},
        {.name = "delete: the id is one segment",
         .call = [] { return dropped(API::Community::deleteMessage("m/1?x")); },
         .method = "DELETE",
         .rawPath = "/community/chat/m%2F1%3Fx",
         .answer = "not json at all",
         .result = JSONValue(nullptr)},
        {.name = "delete: an empty answer",
         .call = [] { return dropped(API::Community::deleteMessage("m1")); },
         .method = "DELETE",
         .rawPath = "/community/chat/m1",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "flag: empty reason",
         .call = [] { return dropped(API::Community::flagMessage("m1", "")); },
         .method = "POST",
         .rawPath = "/community/chat/flag",
         .body = R"({"message_id":"m1","reason":""})",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "reaction on a message",
         .call = [] { return encoded(API::Community::toggleMessageReaction("m1", "👍")); },
         .method = "POST",
         .rawPath = "/community/chat/reactions",
         .body = R"({"message_id":"m1","emoji":"👍"})",
         .answer = toggled},
        {.name = "reaction: no target",
         .call = [] { return encoded(API::Community::toggleAnnotationReaction(std::nullopt, std::nullopt, "👍")); },
         .method = "POST",
         .rawPath = "/community/chat/reactions",
         .body = R"({"emoji":"👍"})",
         .answer = toggled},
        {.name = "reaction: both annotations",
         .call = [] { return encoded(API::Community::toggleAnnotationReaction(QString("ca1"), QString("va1"), "🔥")); },
         .method = "POST",
         .rawPath = "/community/chat/reactions",
         .body = R"({"caption_annotation_id":"ca1","vocab_annotation_id":"va1","emoji":"🔥"})",
         .answer = toggled},
        {.name = "mention candidates: no query",
         .call = [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", std::nullopt)); },
         .method = "GET",
         .rawPath = "/community/chat/mention_candidates",
         .query = {{"channel_key", "tutor_jiwoo"}},
         .answer = candidates},
        {.name = "mention candidates: empty query",
         .call = [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", QString(""))); },
         .method = "GET",
         .rawPath = "/community/chat/mention_candidates",
         .query = {{"channel_key", "tutor_jiwoo"}},
         .answer = "[]"},
        {.name = "mention candidates: a query",
         .call = [] { return encoded(API::Community::mentionCandidates("tutor_jiwoo", QString("mi"))); },
         .method = "GET",
         .rawPath = "/community/chat/mention_candidates",
         .query = {{"channel_key", "tutor_jiwoo"}, {"query", "mi"}},
         .answer = candidates},
        {.name = "upload address",
         .call = [] { return encoded(API::Community::requestUploadUrl("image/jpeg", std::nullopt)); },
         .method = "POST",
         .rawPath = "/community/chat/upload-url",
         .body = R"({"content_type":"image/jpeg"})",
         .answer = fixture("contracts/ChatMediaUploadUrls.json")},
        {.name = "upload address for a tutor",
         .call = [] { return encoded(API::Community::requestUploadUrl("video/mp4", QString("t1"))); },
         .method = "POST",
         .rawPath = "/community/chat/upload-url",
         .body = R"({"content_type":"video/mp4","tutor_id":"t1"})",
         .answer = fixture("contracts/ChatMediaUploadUrls.json")},
        {.name = "translate",
         .call = [] { return encoded(API::Community::translateMessage("이거 하나 주세요.")); },
         .method = "POST",
         .rawPath = "/community/chat/translate",
         .body = R"({"text":"이거 하나 주세요."})",
         .answer = fixture("contracts/API.Community.TranslateChatMessageResponse.json")},
    };
    // Rows made with dropped expect a null result whatever the body holds, be it empty or the text
    // "not json at all", so those calls must not try to decode the answer.
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Covers the paged lists, a learner's profile and pokes. The paged calls take the offset first and
// the limit second, so activeLearners(40, 20) must send offset=40 and limit=20.
TEST_F(CommunityEndpoints, LearnerActivityAndPokes) {
    // Sets the time zone for the rest of the test, so the expected value does not hang on the
    // machine that runs it. It has to stand before timeZoneIdentifier is read and stay in scope
    // until the rows have run.
    testing_support::TimeZoneScope zone("Asia/Seoul");
    const std::string activity = fixture("contracts/CommunityActivity.json");
    const std::string pokes = fixture("contracts/TodaysPokesResponse.json");
    // The pokes call unwraps its answer: the server sends an object with a pokes key and the
    // caller gets the bare list. The expected result is therefore that inner value, and for
    // {"pokes":[]} an empty array.
    const JSONValue pokeList = JSONValue(codec::parseJSON(pokes)["pokes"]);
    const QString timezone = APIClient::timeZoneIdentifier();
    // The completions row expects this string in its query, and an empty one on both sides would
    // match while proving nothing about the zone. ASSERT ends the test here instead of running the
    // table with it.
    ASSERT_FALSE(timezone.isEmpty());

    // Paging numbers go out unchecked, as the activity row's limit of -1 shows. A poke without
    // message and emoji sends just the receiver and the type.
    const EndpointCase cases[] = {
        {.name = "active learners",
         .call = [] { return encoded(API::Community::activeLearners(40, 20)); },
         .method = "GET",
         .rawPath = "/community/active-learners",
         .query = {{"offset", "40"}, {"limit", "20"}},
         .answer = fixture("contracts/ActiveLearnersResponse.json")},
        {.name = "activity",
         .call = [] { return encoded(API::Community::activity(0, -1)); },
         .method = "GET",
         .rawPath = "/community/activity",
         .query = {{"offset", "0"}, {"limit", "-1"}},
         .answer = activity},
        {.name = "completions send the time zone",
         .call = [] { return encoded(API::Community::completions(20, 10)); },
         .method = "GET",
         .rawPath = "/community/completions",
         .query = {{"offset", "20"}, {"limit", "10"}, {"timezone", timezone}},
         .answer = activity},
        {.name = "a learner's profile: the id is one segment",
         .call = [] { return encoded(API::Community::user("learner/2")); },
         .method = "GET",
         .rawPath = "/community/user/learner%2F2",
         .answer = fixture("contracts/FullUser.json")},
        {.name = "pokes",
         .call = [] { return encoded(API::Community::pokes()); },
         .method = "GET",
         .rawPath = "/community/pokes",
         .answer = pokes,
         .result = pokeList},
        {.name = "pokes: none today",
         .call = [] { return encoded(API::Community::pokes()); },
         .method = "GET",
         .rawPath = "/community/pokes",
         .answer = R"({"pokes":[]})",
         .result = JSONValue::array()},
        {.name = "send a poke",
         .call =
             [] { return dropped(API::Community::sendPoke("learner-2", PokeType::nudge, std::nullopt, std::nullopt)); },
         .method = "POST",
         .rawPath = "/community/pokes",
         .body = R"({"receiving_user_id":"learner-2","poke_type":"nudge"})",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "send a poke with an empty message",
         .call =
             [] {
                 // An empty message is a given value, so the body holds "message":"", while the
                 // row above passes nothing and has no message key. The third argument is the
                 // message and the fourth the emoji.
                 return dropped(API::Community::sendPoke("learner-2", PokeType::encourage, QString(""), QString("💪")));
             },
         .method = "POST",
         .rawPath = "/community/pokes",
         .body = R"({"receiving_user_id":"learner-2","poke_type":"encourage","message":"","emoji":"💪"})",
         .answer = "{}",
         .result = JSONValue(nullptr)},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(CommunityEndpoints, ConversationsCirclesAndLiveSessions) {
    // Answers the two create rows and the fetch row. It stays raw text so that the server sends
    // the extra keys too, and decoding has to pass over them.
    const std::string conversation = fixture("contracts/ConversationPayload.json");
    // The payload's fixture carries keys the record does not read: compare with its own decoding.
    const JSONValue payload = codec::encodeToValue(codec::decode<ConversationPayload>(conversation));
    const std::string waitlist = fixture("contracts/WaitlistOpResponse.json");
    // An id sent in a JSON body may be empty, as switchCircle and markReviewPrompted show, whereas
    // an empty id in a path is refused. An answer of {} is valid for mine() and current(): having
    // no circle or no session is a normal state, not a decoding failure. Joining a live session
    // drops its answer, so even HTML in the body counts as success.
    const EndpointCase cases[] = {
        {.name = "conversation: without a lesson",
         .call = [] { return encoded(API::Conversations::create("tutor-1", std::nullopt)); },
         .method = "POST",
         .rawPath = "/conversations",
         .body = R"({"tutor_id":"tutor-1"})",
         .answer = conversation,
         .result = payload},
        {.name = "conversation: with a lesson",
         .call = [] { return encoded(API::Conversations::create("tutor-1", QString("lesson-3"))); },
         .method = "POST",
         .rawPath = "/conversations",
         .body = R"({"tutor_id":"tutor-1","lesson_id":"lesson-3"})",
         .answer = conversation,
         .result = payload},
        {.name = "conversation: fetch",
         .call = [] { return encoded(API::Conversations::fetch("conv/5")); },
         .method = "GET",
         .rawPath = "/conversations/conv%2F5",
         .answer = conversation,
         .result = payload},
        {.name = "conversation: room token",
         .call = [] { return encoded(API::Conversations::requestLiveKitToken("conv-5")); },
         .method = "POST",
         .rawPath = "/conversations/conv-5/livekit-token",
         .answer = fixture("contracts/API.Conversations.LiveKitTokenResponse.json")},
        {.name = "circles: available",
         .call = [] { return encoded(API::InnerCircles::available()); },
         .method = "GET",
         .rawPath = "/inner-circles/available",
         .answer = fixture("contracts/AvailableInnerCirclesResponse.json")},
        {.name = "circles: mine",
         .call = [] { return encoded(API::InnerCircles::mine()); },
         .method = "GET",
         .rawPath = "/inner-circles/me",
         .answer = fixture("contracts/MyInnerCircleResponse.json")},
        {.name = "circles: none of mine",
         .call = [] { return encoded(API::InnerCircles::mine()); },
         .method = "GET",
         .rawPath = "/inner-circles/me",
         .answer = "{}"},
        {.name = "circles: switch to an empty id",
         .call = [] { return dropped(API::InnerCircles::switchCircle("")); },
         .method = "POST",
         .rawPath = "/inner-circles/me/switch",
         .body = R"({"target_inner_circle_id":""})",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "waitlist: join",
         .call = [] { return encoded(API::InnerCircles::joinWaitlist("w/1")); },
         .method = "POST",
         .rawPath = "/inner-circles/waitlist/w%2F1",
         .answer = waitlist},
        {.name = "waitlist: leave",
         .call = [] { return encoded(API::InnerCircles::leaveWaitlist("w/1")); },
         .method = "POST",
         .rawPath = "/inner-circles/waitlist/w%2F1/leave",
         .answer = waitlist},
        {.name = "live: current",
         .call = [] { return encoded(API::LiveSessions::current()); },
         .method = "GET",
         .rawPath = "/live-sessions/current",
         .answer = fixture("contracts/CurrentLiveSessionsResponse.json")},
        {.name = "live: none current",
         .call = [] { return encoded(API::LiveSessions::current()); },
         .method = "GET",
         .rawPath = "/live-sessions/current",
         .answer = "{}"},
        {.name = "live: join",
         .call = [] { return dropped(API::LiveSessions::join("live-1")); },
         .method = "POST",
         .rawPath = "/live-sessions/live-1/join",
         .answer = "<html>ok</html>",
         .result = JSONValue(nullptr)},
        {.name = "live: review prompted with an empty id",
         .call = [] { return dropped(API::LiveSessions::markReviewPrompted("")); },
         .method = "POST",
         .rawPath = "/live-sessions/review-prompted",
         .body = R"({"classroom_id":""})",
         .answer = "",
         .result = JSONValue(nullptr)},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Covers direct messages, support chat and voice rooms. Once a thread is open, direct messages
// name it through channel_key in the query or body, while the support calls take no key.
TEST_F(CommunityEndpoints, DirectMessagesSupportChatAndVoice) {
    const std::string page = fixture("contracts/PaginatedChatMessages.json");
    const std::string message = fixture("contracts/ChatMessage.json");
    const std::string urls = fixture("contracts/ChatMediaUploadUrls.json");
    // Absent and empty differ here as well. sendMessage with no text and no media sends
    // {"channel_key":"dm-1"}, whereas an empty media vector sends "media_urls":[]. Unmuting must
    // send "muted":false, because a body without the flag would not say which way to switch.
    const EndpointCase cases[] = {
        {.name = "dm: open a thread",
         .call = [] { return encoded(API::DM::createOrFindThread("learner-2")); },
         .method = "POST",
         .rawPath = "/dm/threads",
         .body = R"({"other_user_id":"learner-2"})",
         .answer = fixture("contracts/DmCreateOrFindResponse.json")},
        {.name = "dm: messages",
         .call = [] { return encoded(API::DM::messages("dm-1", std::nullopt, 50)); },
         .method = "GET",
         .rawPath = "/dm/messages",
         .query = {{"channel_key", "dm-1"}, {"limit", "50"}},
         .answer = page},
        {.name = "dm: older messages",
         .call = [] { return encoded(API::DM::messages("dm-1", QString("m9"), 50)); },
         .method = "GET",
         .rawPath = "/dm/messages",
         .query = {{"channel_key", "dm-1"}, {"limit", "50"}, {"before_id", "m9"}},
         .answer = page},
        {.name = "dm: threads",
         .call = [] { return encoded(API::DM::threads()); },
         .method = "GET",
         .rawPath = "/dm/threads",
         .answer = fixture("contracts/DmThreadsResponse.json")},
        {.name = "dm: unmute",
         .call = [] { return encoded(API::DM::setMuted("dm-1", false)); },
         .method = "PATCH",
         .rawPath = "/dm/mute",
         .body = R"({"channel_key":"dm-1","muted":false})",
         .answer = fixture("contracts/DmMuteResponse.json")},
        {.name = "dm: send the key only",
         .call = [] { return encoded(API::DM::sendMessage("dm-1", std::nullopt, std::nullopt)); },
         .method = "POST",
         .rawPath = "/dm/messages",
         .body = R"({"channel_key":"dm-1"})",
         .answer = message},
        {.name = "dm: send empty media",
         .call = [] { return encoded(API::DM::sendMessage("dm-1", QString("hi"), std::vector<QString>{})); },
         .method = "POST",
         .rawPath = "/dm/messages",
         .body = R"({"channel_key":"dm-1","text":"hi","media_urls":[]})",
         .answer = message},
        {.name = "support: messages",
         .call = [] { return encoded(API::SupportChat::messages(std::nullopt, 25)); },
         .method = "GET",
         .rawPath = "/support-chat/messages",
         .query = {{"limit", "25"}},
         .answer = page},
        {.name = "support: older messages",
         .call = [] { return encoded(API::SupportChat::messages(QString("m3"), 25)); },
         .method = "GET",
         .rawPath = "/support-chat/messages",
         .query = {{"limit", "25"}, {"before_id", "m3"}},
         .answer = page},
        {.name = "support: upload address",
         .call = [] { return encoded(API::SupportChat::requestUploadUrl("")); },
         .method = "POST",
         .rawPath = "/support-chat/upload-url",
         .body = R"({"content_type":""})",
         .answer = urls},
        {.name = "support: send nothing",
         .call = [] { return encoded(API::SupportChat::sendMessage(std::nullopt, std::nullopt)); },
         .method = "POST",
         .rawPath = "/support-chat/messages",
         .body = "{}",
         .answer = message},
        {.name = "support: send media",
         .call =
             [] {
                 // Media alone is enough for a message: the text is absent and so has no key in
                 // the body, not an empty or null one.
                 return encoded(API::SupportChat::sendMessage(std::nullopt,
                                                              std::vector<QString>{"https://media.tavlio.app/1.jpg"}));
             },
         .method = "POST",
         .rawPath = "/support-chat/messages",
         .body = R"({"media_urls":["https://media.tavlio.app/1.jpg"]})",
         .answer = message},
        {.name = "voice: active rooms",
         .call = [] { return encoded(API::Voice::activeRooms()); },
         .method = "GET",
         .rawPath = "/voice/rooms/active",
         .answer = fixture("contracts/API.Voice.ActiveRoomsResponse.json")},
        {.name = "voice: room token",
         .call = [] { return encoded(API::Voice::requestRoomToken("abc")); },
         .method = "POST",
         .rawPath = "/voice/rooms/abc/token",
         .answer = fixture("contracts/API.Voice.VoiceTokenResponse.json")},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Ids that cannot name a resource are refused before anything is sent.
TEST_F(CommunityEndpoints, UnusableIdsAreRefusedBeforeSending) {
    // std::function gives lambdas of different types one element type, and nothing is called while
    // the array is built. The ids take three forms that would change the path instead of filling a
    // segment: empty, one dot and two dots. By the usual URL rules /community/chat/.. resolves to
    // /community/, so the request would reach another endpoint.
    const std::function<QCoro::Task<JSONValue>()> calls[] = {
        [] { return encoded(API::Community::user("")); },
        [] { return dropped(API::Community::deleteMessage("..")); },
        [] { return encoded(API::Conversations::fetch("")); },
        [] { return encoded(API::Conversations::requestLiveKitToken(".")); },
        [] { return encoded(API::InnerCircles::joinWaitlist("")); },
        [] { return dropped(API::LiveSessions::join("")); },
        [] { return encoded(API::Voice::requestRoomToken("..")); },
    };
    // Awaiting inside the macro catches the refusal whether the call itself throws it or the task
    // carries it. The loop goes on after a failed expectation, so one id that slips through does
    // not hide the others.
    for (const auto& call : calls) EXPECT_THROW((void)await(call()), BackendError);
    // The error type alone is not enough, as BackendError also reports refusals by the service. An
    // empty request list shows that the error came before the network.
    EXPECT_TRUE(server.requests().empty());
}

// Runs calls against bad answers. A body that cannot be decoded must surface as DecodingError with
// its kind, and a refusal by status as BackendError with that status; neither may be swallowed or
// turned into the other.
TEST_F(CommunityEndpoints, FailuresReachTheCallerUnchanged) {
    // Rows are filled by position, so the order of these fields is part of the table below.
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        // Holds the status as well as the body; for a rejection, that status is also the expected
        // value.
        ServiceDouble::Response answer;
        // Deferred, because the route has to be in place before the request goes out.
        std::function<QCoro::Task<JSONValue>()> call;
        std::optional<DecodingError::Kind> decoding;  // nothing: a rejection
    };
    // The first eight rows answer with valid JSON of the wrong shape. An object in place of a list
    // gives typeMismatch, and a missing key gives keyNotFound, also deeper down, as in the message
    // that has just an id. The last three answer 403, 409 and 500. Two of those calls drop their
    // answer: ignoring the body must not mean ignoring the status.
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
        // The expectations below are shared by the rows, so without the name a failure would not
        // tell which row broke.
        SCOPED_TRACE(c.name);
        // Set just before its own call: two rows share the by-lesson path with different bodies,
        // so setting the routes up front would leave one of them with the wrong answer.
        server.setRoute(c.method, c.path, c.answer);
        if (c.decoding) {
            // The template argument names the error type, so the type is checked along with the
            // kind.
            EXPECT_EQ(failure<DecodingError>(c.call()).kind(), *c.decoding);
        } else {
            // The expected code is read from the answer that was set up, so a 409 in the table has
            // to arrive as ErrorStatusCode(409) with no second number to keep in step.
            EXPECT_EQ(failure<BackendError>(c.call()).statusCode, ErrorStatusCode(c.answer.status));
        }
    }
}

// Shows that a room token reaches its caller intact and is hidden when something prints it. The
// requests have to come before the print: the test registers no secret itself, so the client must
// do that when it receives a token.
TEST_F(CommunityEndpoints, RoomTokensAreSecrets) {
    server.setRoute("POST", "/voice/rooms/r1/token",
                    ServiceDouble::Response::json(QByteArray::fromStdString(fixture("contracts/API.Voice.VoiceTokenResponse.json"))));
    server.setRoute("POST", "/conversations/c1/livekit-token",
                    ServiceDouble::Response::json(QByteArray::fromStdString(fixture("contracts/API.Conversations.LiveKitTokenResponse.json"))));
    // Hiding belongs to console output alone; the returned record has to keep the real value, or
    // the caller could not use it.
    EXPECT_EQ(await(API::Voice::requestRoomToken("r1")).token, "voice-token-0001-secret");
    EXPECT_EQ(await(API::Conversations::requestLiveKitToken("c1")).token, "room-token-0001-secret");
    // Puts both tokens in one line to check that hiding one does not leave the other readable.
    Console::print("tokens voice-token-0001-secret room-token-0001-secret");
    // Goes through the captured lines as a whole, so a token logged by the requests themselves
    // would be caught too.
    for (const auto& line : console) {
        EXPECT_EQ(line.find("voice-token-0001-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("room-token-0001-secret"), std::string::npos) << line;
    }
    // Console is reached through static calls, so what it holds can outlast this test. Forgetting
    // both names keeps these secrets from carrying over into later tests of the same process. The
    // checks above use EXPECT, which lets the test run on to this point after a failure.
    Console::forgetSecret("voice_room_token");
    Console::forgetSecret("conversation_room_token");
}

}  // namespace community_endpoints_tests
