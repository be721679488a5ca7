/*
 * Drives the user, account, language profile and activity endpoints against a service double and
 * checks both directions: the request that went out, and the value or error that came back.
 * Records decoded from the fixtures serve as arguments, and one table describes the ordinary
 * exchanges. The tests after it cover a missing token, service errors, answers that do not decode
 * and the handling of the impersonation token. They work on the server, tokens, signOut and
 * console of the shared fixture, so a step that counts requests clears the earlier ones first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "API/APIClientFixture.hpp"
#include "API/EndpointCases.hpp"
#include "API/Account.hpp"
#include "API/LanguageProfileEndpoints.hpp"
#include "API/UserActivity.hpp"
#include "API/UserEndpoints.hpp"
#include "Foundation/Console.hpp"
#include "support/Decoding.hpp"
#include "support/RecordContract.hpp"

namespace user_endpoints_tests {

using namespace api_testing;
using testing_support::fixture;

namespace {

// The answer for the profile endpoints. The fixture is parsed, edited and written out again
// instead of being cut as text, so its layout does not matter. The error test removes one more
// member from the result to get an answer that does not decode.
std::string profileAnswer() {
    JSONValue profile = codec::parseJSON(fixture("users/language_profile_full.json"));
    profile.asObject().erase("learning_preferences");  // never read, so never written back
    return profile.serialized();
}

// Comes from the same fixture that answers the user endpoints, so the update case sends and
// receives one and the same user.
User sampleUser() { return codec::decode<User>(fixture("users/user_full.json")); }

// Decodes the untrimmed fixture, unlike profileAnswer: this is an argument for update, not an
// answer.
LanguageProfile sampleProfile() { return codec::decode<LanguageProfile>(fixture("users/language_profile_full.json")); }

// The day that the create case sends. Two members are changed from the fixture, each to pin one
// detail of the encoded body that the case spells out.
DailyUserActivity sampleDay() {
    auto day = codec::decode<DailyUserActivity>(fixture("contracts/DailyUserActivity.json"));
    // An unset goal is left out of the body altogether: the expected JSON has no member for it,
    // not even a null.
    day.minutesGoal.reset();
    // A year below 1000 shows the padding: year 12, month 1, day 5 must go out as "0012-01-05".
    day.date = LocalDay{12, 1, 5};
    return day;
}

class UserEndpoints : public APIClientTest {};

}  // namespace

// Each case pairs a call with the request it must cause and the answer it gets. The calls are
// lambdas, so building the table sends nothing.
TEST_F(UserEndpoints, EveryEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string user = fixture("users/user_full.json");
    const std::string profile = profileAnswer();
    const std::string day = fixture("contracts/DailyUserActivity.json");
    const std::string onboarding = fixture("contracts/Onboarding.json");
    // Answers both upload URL cases, the user's and the account's, which differ in path alone.
    const std::string urls =
        R"({"upload_url":"https://uploads.tavlio.app/u/1","download_url":"https://cdn.tavlio.app/p/1.jpg"})";
    // Taken from the codec instead of written out: the case pins that update sends this payload,
    // while the spelling of the members is the payload's own affair.
    const std::string updateBody = codec::encode(UpdateUserPayload::from(sampleUser()));
    // Written by hand, so it pins both the member names and the choice of members. The followed
    // tutors and the active course are not among them; they go out through calls of their own
    // further down.
    const std::string profileUpdateBody = R"({"level":"upper_intermediate","name_in_target_language":"박미나",
        "learning_reasons":["culture","travel"],"desired_level":"conversational",
        "should_include_explanations_in_target_language":true})";

    // Designated initializers must keep the order in which EndpointCase declares its members. A
    // case leaves out .query or .body where it expects none to be named.
    const EndpointCase cases[] = {
        {.name = "user: journey",
         .call = [] { return encoded(API::User::journey()); },
         .method = "GET",
         .rawPath = "/users/journey",
         .answer = fixture("contracts/JourneyState.json")},
        {.name = "user: fetch",
         .call = [] { return encoded(API::User::fetch()); },
         .method = "GET",
         .rawPath = "/users",
         .answer = user},
        {.name = "user: update",
         .call = [] { return encoded(API::User::update(sampleUser())); },
         .method = "PATCH",
         .rawPath = "/users",
         .body = updateBody,
         .answer = user},
        {.name = "user: username",
         .call = [] { return encoded(API::User::updateUsername("mina.park")); },
         .method = "PATCH",
         .rawPath = "/users/username",
         .body = R"({"username":"mina.park"})",
         .answer = user},
        {.name = "user: notification interest",
         .call = [] { return encoded(API::User::setNotificationInterest(NotificationTopic::nextWeekStart, false)); },
         .method = "PATCH",
         .rawPath = "/users/notification-interests",
         .body = R"({"topic":"next_week_start","subscribed":false})",
         .answer = R"({"notification_interests":["live_class"]})"},
        {.name = "user: upload URL",
         .call = [] { return encoded(API::User::requestProfilePictureUploadUrl()); },
         .method = "POST",
         .rawPath = "/users/profile-picture/request-upload-url",
         .answer = urls},
        {.name = "user: picture",
         .call = [] { return encoded(API::User::updateProfilePicture("https://cdn.tavlio.app/p/1.jpg")); },
         .method = "PATCH",
         .rawPath = "/users/profile-picture",
         .body = R"({"profile_picture_url":"https://cdn.tavlio.app/p/1.jpg"})",
         .answer = user},
        {.name = "account: onboarding",
         .call = [] { return encoded(API::Account::onboarding(Language::korean())); },
         .method = "GET",
         .rawPath = "/public/onboarding",
         .query = {{"locale", "ko"}},
         .answer = onboarding},
        // The query value is one encoded item: "&" and "=" cannot add items.
        {.name = "account: onboarding, unsupported language",
         .call = [] { return encoded(API::Account::onboarding(Language::unsupported("es&x=1"))); },
         .method = "GET",
         .rawPath = "/public/onboarding",
         .query = {{"locale", "es&x=1"}},
         .answer = onboarding},
        {.name = "account: upload URL",
         .call = [] { return encoded(API::Account::requestProfilePictureUploadUrl()); },
         .method = "POST",
         .rawPath = "/account/profile-picture/request-upload-url",
         .answer = urls},
        {.name = "profile: fetch",
         .call = [] { return encoded(API::LanguageProfile::fetch()); },
         .method = "GET",
         .rawPath = "/language-profiles",
         .answer = profile},
        {.name = "profile: update",
         .call = [] { return encoded(API::LanguageProfile::update(sampleProfile())); },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = profileUpdateBody,
         .answer = profile},
        {.name = "profile: tutors",
         .call =
             [] {
                 // The slash in "t/1" stays as it is, because the ids travel in the JSON body and
                 // not in the path, where it would start a new segment.
                 return encoded(API::LanguageProfile::updateFollowedTutors({"t/1", "t2"}));
             },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = R"({"followed_tutor_ids":["t/1","t2"]})",
         .answer = profile},
        {.name = "profile: no tutors",
         .call = [] { return encoded(API::LanguageProfile::updateFollowedTutors({})); },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = R"({"followed_tutor_ids":[]})",
         .answer = profile},
        {.name = "profile: course",
         .call = [] { return encoded(API::LanguageProfile::setActiveCourse(QString("course-3"))); },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = R"({"active_course_id":"course-3"})",
         .answer = profile},
        {.name = "profile: no course",
         .call = [] { return encoded(API::LanguageProfile::setActiveCourse(std::nullopt)); },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = R"({"active_course_id":null})",
         .answer = profile},
        {.name = "profile: level",
         .call = [] { return encoded(API::LanguageProfile::setLevel("Near Native")); },
         .method = "PATCH",
         .rawPath = "/language-profiles",
         .body = R"({"level":"Near Native"})",
         .answer = profile},
        {.name = "profile: activate",
         .call = [] { return encoded(API::LanguageProfile::activate(Language::unsupported("tagalog"))); },
         .method = "POST",
         .rawPath = "/language-profiles/activate",
         .body = R"({"target_language":"tagalog"})",
         .answer = profile},
        {.name = "activity: history",
         .call = [] { return encoded(API::UserActivity::history()); },
         .method = "GET",
         .rawPath = "/user-activity/history",
         .answer = R"({"daily_activities":[)" + day + "]}"},
        {.name = "activity: create",
         .call = [] { return encoded(API::UserActivity::create(sampleDay())); },
         .method = "POST",
         .rawPath = "/user-activity",
         .body = R"({"id":"activity-1","seconds_immersed":1260,"did_reach_immersion_goal":true,"date":"0012-01-05"})",
         .answer = day},
    };
    // All cases run against one double, and several share PATCH on "/language-profiles", where
    // only the expected body tells them apart.
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Takes calls from each endpoint group, with GET, PATCH and POST among them. The test sets no
// route, since the refusal has to come from the client itself.
TEST_F(UserEndpoints, WithoutATokenNothingPrivateIsSent) {
    tokens.token.reset();
    // encoded turns the different result types into JSONValue, which lets the calls share one
    // array type.
    const std::function<QCoro::Task<JSONValue>()> calls[] = {
        [] { return encoded(API::User::fetch()); },
        [] { return encoded(API::User::updateUsername("x")); },
        [] { return encoded(API::Account::requestProfilePictureUploadUrl()); },
        [] { return encoded(API::LanguageProfile::setLevel("advanced")); },
        [] { return encoded(API::UserActivity::history()); },
    };
    for (const auto& call : calls) {
        auto error = failure<BackendError>(call());
        // The exact text matters, because BackendError also carries failures that the service
        // reports.
        EXPECT_EQ(error.localizedDescription(), "No auth token available");
    }
    // Checked once after the loop: a request sent by any of the calls would still be in the list.
    EXPECT_TRUE(server.requests().empty());
}

// Follows failures at three levels: a status kept in BackendError, a service code turned into a
// typed case, and an answer that arrives but lacks a required member.
TEST_F(UserEndpoints, ServiceErrorsReachTheCallerUnchanged) {
    // A 404 on "/users" itself signs the session out; on a longer path it does not.
    server.setRoute("GET", "/users", ServiceDouble::Response::json(R"({"message":"no user"})", 404));
    server.setRoute("PATCH", "/users", ServiceDouble::Response::json(R"({"message":"no user"})", 404));
    server.setRoute("GET", "/users/journey", ServiceDouble::Response::json(R"({"message":"no journey"})", 404));
    EXPECT_EQ(failure<BackendError>(API::User::fetch()).statusCode, ErrorStatusCode(404));
    EXPECT_EQ(failure<BackendError>(API::User::update(sampleUser())).statusCode, ErrorStatusCode(404));
    // One entry for the GET and one for the PATCH: the path decides, not the method, and a second
    // 404 is reported again. The size is compared once more after the journey call, where a third
    // entry would show.
    EXPECT_EQ(signOut.reasons, (std::vector<QString>{"users_404", "users_404"}));
    EXPECT_EQ(failure<BackendError>(API::User::journey()).statusCode, ErrorStatusCode(404));
    EXPECT_EQ(signOut.reasons.size(), 2u);

    server.setRoute("PATCH", "/users/username",
                    ServiceDouble::Response::json(R"({"message":"taken","error_code":"username_taken"})", 409));
    // The 409 with "username_taken" reaches the caller as the case taken of UsernameError, so the
    // caller need not read the status or the code.
    EXPECT_EQ(failure<UsernameError>(API::User::updateUsername("mina")).kind(), UsernameError::Case::taken);

    // A change the service applied but whose answer does not decode is a failure all the same.
    JSONValue profile = codec::parseJSON(profileAnswer());
    // The rest of the answer stays as the table test uses it, so this missing member is the only
    // cause of the error below.
    profile.asObject().erase("created_at");
    server.setRoute("PATCH", "/language-profiles",
                    ServiceDouble::Response::json(QByteArray::fromStdString(profile.serialized())));
    const auto error = failure<DecodingError>(API::LanguageProfile::setLevel("advanced"));
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    // An empty object is valid JSON, so what fails is the missing list of activities. It must not
    // pass for a history without any days.
    server.setRoute("GET", "/user-activity/history", ServiceDouble::Response::json("{}"));
    EXPECT_EQ(failure<DecodingError>(API::UserActivity::history()).kind(), DecodingError::Kind::keyNotFound);
}

// Runs the accepted and refused forms of the answer first, then the calls of a signed-out user,
// and searches the console last, when the tokens have all passed through the client.
TEST_F(UserEndpoints, ImpersonationTokenIsASecret) {
    // A set token is what the call must return, and error is then not read. Without one the call
    // must fail, and error is the whole expected message.
    struct Case {
        const char* name;
        QByteArray answer;
        std::optional<QString> token;  // nothing: fails
        std::string error;
    };
    // Blanks and line breaks around the token are trimmed, at the front as well as the end. One
    // inside survives trimming and is refused, since a token is sent in a header, where a break
    // starts a new line. In the raw string of the record, \n is a JSON escape that becomes a break
    // only on decoding, so the check has to hold for the decoded value too. The bytes ff and fe
    // occur nowhere in valid UTF-8.
    const Case cases[] = {
        {"plain text", "imp-token-0001", "imp-token-0001", ""},
        {"text with a trailing line break", "  imp-token-0002\r\n", "imp-token-0002", ""},
        {"a JSON record", R"({"access_token":"imp-token-0003"})", "imp-token-0003", ""},
        {"an empty answer", "", "", ""},
        {"a line break inside", "imp-token\r\nX-Injected: 1", std::nullopt,
         "Invalid token format: the token holds a line break"},
        {"a line break inside the record", R"({"access_token":"imp\ntoken"})", std::nullopt,
         "Invalid token format: the token holds a line break"},
        {"not UTF-8", QByteArray("imp-\xff\xfe-token"), std::nullopt, "Invalid token format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this case's request for the count below.
        server.clearRequests();
        // Even the JSON record is sent as text/plain, so the client has to tell it from a bare
        // token by its content and not by its content type.
        server.setRoute("POST", "/account/impersonate", ServiceDouble::Response::bytes(c.answer, "text/plain"));
        if (c.token) {
            EXPECT_EQ(await(API::Account::impersonate("user/2")), *c.token);
        } else {
            // Compared whole, which also shows that the message quotes nothing of the refused
            // answer.
            EXPECT_EQ(failure<BackendError>(API::Account::impersonate("user/2")).localizedDescription(), c.error);
        }
        // Stands outside the branch, so it holds for refused answers too: a bad token does not
        // make the client ask again.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].rawPath, "/account/impersonate");
        // The id goes in the body, so its slash leaves the path alone. Both sides are parsed,
        // which keeps spacing out of the comparison.
        EXPECT_EQ(codec::parseJSON(server.requests()[0].body.toStdString()),
                  codec::parseJSON(R"({"user_id":"user/2"})"));
    }
    // A JSON answer without the token is the decoder's error, and names no value.
    server.setRoute("POST", "/account/impersonate", ServiceDouble::Response::json(R"({"token_type":"bearer"})"));
    // A JSON object without access_token is not taken for a plain text token, though the call
    // accepts both forms.
    EXPECT_EQ(failure<DecodingError>(API::Account::impersonate("u")).kind(), DecodingError::Kind::keyNotFound);

    // Sent without a token when nobody is signed in, as is the public catalogue.
    tokens.token.reset();
    // The requests so far were made while a token was set, so they must not be counted with the
    // next one.
    server.clearRequests();
    server.setRoute(
        "GET", "/public/onboarding",
        ServiceDouble::Response::json(QByteArray::fromStdString(fixture("contracts/Onboarding.json"))));
    // The decoded size shows that a signed-out user gets the catalogue itself and not merely a
    // request without an error.
    EXPECT_EQ(await(API::Account::onboarding(Language::english())).supportedNativeLanguages.size(), 2u);
    ASSERT_EQ(server.requests().size(), 1u);
    // The header must be missing altogether, not present with nothing after "Bearer".
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));
    server.clearRequests();
    // A token not used before, so a match in the search below tells which call it came from.
    server.setRoute("POST", "/account/impersonate", ServiceDouble::Response::bytes("imp-token-0004", "text/plain"));
    EXPECT_EQ(await(API::Account::impersonate("u")), "imp-token-0004");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));

    // Never printed: not by the call, and not by anyone who prints it afterwards.
    Console::print("token now " + std::string("imp-token-0004"));
    // Has to stay behind the last call and the print above, or their lines would escape the
    // search. A failure shows the line that holds the token.
    for (const auto& line : console)
        for (const char* token : {"imp-token-0001", "imp-token-0002", "imp-token-0003", "imp-token-0004"})
            EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace user_endpoints_tests
