/*
 * Checks the requests and decoded answers of the content and vocabulary functions against the test
 * server. Two tests run tables of EndpointCase rows through expectEndpoint, with answers joined as
 * JSON text from shared fixtures. The last test turns to failures: refusals by status, answers
 * that cannot be decoded, and calls made with no auth token. That last part has to come at the end
 * of its test, because the calls before it need the token it removes.
 */
#include <gtest/gtest.h>

#include "API/APIClientFixture.hpp"
#include "API/Content.hpp"
#include "API/EndpointCases.hpp"
#include "API/Vocab.hpp"
#include "support/Decoding.hpp"

namespace content_endpoints_tests {

using namespace api_testing;
using testing_support::edited;
using testing_support::fixture;
using testing_support::fixtureValue;

namespace {

// Names the suite and adds nothing to APIClientTest.
class ContentEndpoints : public APIClientTest {};

// Wraps a record as text under one key: within("videos", "[]") gives {"videos":[]}. Nothing is
// escaped or checked, so the key must need no escaping and the record must already be valid JSON.
std::string within(const char* key, const std::string& record) {
    return "{\"" + std::string(key) + "\":" + record + "}";
}

// Unwraps the parse result without a check, so the text has to be an address that URL::parse
// accepts.
URL address(const char* text) { return *URL::parse(text); }

}  // namespace

TEST_F(ContentEndpoints, EveryContentEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string item = fixture("content/content_item_full.json");
    // Both assignment updates are answered with a list of days under daily_activities, not with
    // the assignment itself.
    const std::string history = within("daily_activities", "[" + fixture("contracts/DailyUserActivity.json") + "]");
    const std::string page = R"({"items":[)" + item + R"(],"next_cursor":"c-2"})";
    const std::string week = fixture("contracts/API.Content.WeeklyContentResponse.json");
    const std::string weeks = fixture("contracts/RewindWeeksResponse.json");
    // This job is still running and already carries its content; fail_reason is present as null,
    // not left out.
    const std::string importing = R"({"status":"running","content":)" + item + R"(,"fail_reason":null})";

    // A flag that is false by default is sent when true: weekly with rewind sends rewind=true, and
    // with false sends no such item. An empty week start or cursor is still sent. The rawQuery on
    // one row pins the exact text limit=-5&cursor=, because the trailing equals sign is what tells
    // an empty cursor from a missing one. Weekly content also decodes from {} and from an empty
    // lesson list.
    const EndpointCase cases[] = {
        {.name = "flag, no message",
         .call = [] { return dropped(API::Content::flag("c1", "seg-4")); },
         .method = "POST",
         .rawPath = "/content/flag",
         .body = R"({"content_id":"c1","caption_segment_id":"seg-4"})",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "flag, a message",
         .call = [] { return dropped(API::Content::flag("c1", "seg-4", QString("off by one"))); },
         .method = "POST",
         .rawPath = "/content/flag",
         .body = R"({"content_id":"c1","caption_segment_id":"seg-4","user_message":"off by one"})",
         .answer = R"({"flagged":true})",
         .result = JSONValue(nullptr)},
        {.name = "lexicon",
         .call = [] { return encoded(API::Content::lexicon("c 1")); },
         .method = "GET",
         .rawPath = "/content/c%201/lexicon",
         .answer = within("segments", "[" + fixture("contracts/SegmentLexiconEntry.json") + "]")},
        {.name = "daily assignments",
         .call = [] { return encoded(API::Content::dailyAssignments()); },
         .method = "GET",
         .rawPath = "/videos/daily-assignments",
         .answer = fixture("contracts/API.Content.DailyAssignmentsResponse.json")},
        {.name = "favourite videos",
         .call = [] { return encoded(API::Content::favorites()); },
         .method = "GET",
         .rawPath = "/videos/favorites",
         .answer = within("videos", "[" + item + "]")},
        {.name = "suggested, no cursor",
         .call = [] { return encoded(API::Content::suggested(std::nullopt, 20)); },
         .method = "GET",
         .rawPath = "/videos/suggested/paginated",
         .query = {{"limit", "20"}},
         .answer = page},
        {.name = "suggested, an empty cursor and a negative limit",
         .call = [] { return encoded(API::Content::suggested(QString(""), -5)); },
         .method = "GET",
         .rawPath = "/videos/suggested/paginated",
         .query = {{"limit", "-5"}, {"cursor", ""}},
         .answer = page,
         .rawQuery = QByteArray("limit=-5&cursor=")},
        // A cursor is one value: its "&" and "=" cannot add items.
        {.name = "suggested, a cursor with separators",
         .call = [] { return encoded(API::Content::suggested(QString("a&b=c"), 1000000)); },
         .method = "GET",
         .rawPath = "/videos/suggested/paginated",
         .query = {{"limit", "1000000"}, {"cursor", "a&b=c"}},
         .answer = page},
        {.name = "rewind from the start",
         .call = [] { return encoded(API::Content::rewind(10, 0)); },
         .method = "GET",
         .rawPath = "/lessons/rewind",
         .query = {{"limit", "10"}, {"offset", "0"}},
         .answer = weeks},
        {.name = "weekly, nothing given",
         .call = [] { return encoded(API::Content::weekly()); },
         .method = "GET",
         .rawPath = "/lessons/weekly",
         .answer = week},
        {.name = "weekly, rewind only",
         .call = [] { return encoded(API::Content::weekly(std::nullopt, true)); },
         .method = "GET",
         .rawPath = "/lessons/weekly",
         .query = {{"rewind", "true"}},
         .answer = "{}"},
        {.name = "weekly, a week start only",
         .call = [] { return encoded(API::Content::weekly(QString("2026-04-13"), false)); },
         .method = "GET",
         .rawPath = "/lessons/weekly",
         .query = {{"week_start", "2026-04-13"}},
         .answer = week},
        {.name = "weekly, an empty week start and rewind",
         .call = [] { return encoded(API::Content::weekly(QString(""), true)); },
         .method = "GET",
         .rawPath = "/lessons/weekly",
         .query = {{"week_start", ""}, {"rewind", "true"}},
         .answer = R"({"lessons":[]})"},
        {.name = "import keeps the address as held",
         .call =
             [] {
                 // The address travels inside a JSON string, so its "&", "=" and "#c" need no
                 // percent-encoding and must stay as they are. Losing the fragment or encoding the
                 // query would fail this row.
                 return encoded(API::Content::importContent(address("https://www.youtube.com/watch?v=dQw4&t=42#c")));
             },
         .method = "POST",
         .rawPath = "/content/import",
         .body = R"({"url":"https://www.youtube.com/watch?v=dQw4&t=42#c"})",
         .answer = R"({"import_job_id":"job-7"})"},
        {.name = "import status",
         .call = [] { return encoded(API::Content::importStatus("job/7")); },
         .method = "GET",
         .rawPath = "/content/import/job%2F7",
         .answer = importing},
        {.name = "interaction of a fresh video",
         .call = [] { return encoded(API::Content::upsertInteraction({}, "c1")); },
         .method = "PATCH",
         .rawPath = "/videos/c1/interaction",
         .body = R"({"is_favorited":false,"watch_progress_seconds":0,"did_finish":false})",
         .answer = item},
        {.name = "interaction, rated and swiped away",
         .call =
             [] {
                 // Filled by position: favorited, rating, seconds watched, finished, swiped away.
                 // The fresh interaction above sends the favorite flag, the progress and the
                 // finish flag with their defaults but has no rating or did_swipe_away key, so
                 // this row shows both once they are set.
                 return encoded(API::Content::upsertInteraction({true, 4, 31.5, false, true}, "c/1"));
             },
         .method = "PATCH",
         .rawPath = "/videos/c%2F1/interaction",
         .body =
             R"({"is_favorited":true,"rating":4,"watch_progress_seconds":31.5,"did_finish":false,"did_swipe_away":true})",
         .answer = item},
        {.name = "assignment, nothing given",
         .call =
             [] {
                 // Three absent values give the body {}. The next row passes false, 0 and an empty
                 // text, which must all be sent: they are given values, and testing them for truth
                 // would lose them.
                 return encoded(API::Content::updateDailyAssignment("a1", std::nullopt, std::nullopt, std::nullopt));
             },
         .method = "PATCH",
         .rawPath = "/videos/daily-assignments/a1",
         .body = "{}",
         .answer = history},
        {.name = "assignment, everything given",
         .call = [] { return encoded(API::Content::updateDailyAssignment("a1", false, 0, QString(""))); },
         .method = "PATCH",
         .rawPath = "/videos/daily-assignments/a1",
         .body = R"({"did_complete":false,"rating":0,"feedback":""})",
         .answer = history},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(ContentEndpoints, EveryVocabularyEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string term = fixture("vocab/enriched_vocab_term.json");
    // The term id "밥 1" shows path encoding beyond ASCII: the syllable becomes its three UTF-8
    // bytes, %EB%B0%A5, and the space %20. An empty list of caption views is still sent as an
    // empty array, and updating a note without text sends {}, not a null.
    const EndpointCase cases[] = {
        {.name = "note with only a term",
         .call = [] { return encoded(API::Vocab::createNote("term-1")); },
         .method = "POST",
         .rawPath = "/vocab/notes",
         .body = R"({"vocab_term_id":"term-1"})",
         .answer = term},
        {.name = "note with everything, empty texts included",
         .call =
             [] {
                 // After the term id come the note, the caption segment, the drill line and the
                 // lesson. Four of the arguments have the same type, so swapping two would compile
                 // and show up just in the body.
                 return encoded(API::Vocab::createNote("term-1", QString(""), QString("seg-4"), QString("line-2"),
                                                       QString("lesson-1")));
             },
         .method = "POST",
         .rawPath = "/vocab/notes",
         .body =
             R"({"vocab_term_id":"term-1","user_note":"","caption_segment_id":"seg-4","speaking_drill_line_id":"line-2","lesson_id":"lesson-1"})",
         .answer = term},
        {.name = "delete a note",
         .call = [] { return dropped(API::Vocab::deleteNote("note/1")); },
         .method = "DELETE",
         .rawPath = "/vocab/notes/note%2F1",
         .answer = "",
         .result = JSONValue(nullptr)},
        {.name = "notes",
         .call = [] { return encoded(API::Vocab::notes()); },
         .method = "GET",
         .rawPath = "/vocab/notes",
         .answer = "[" + term + "," + term + "]"},
        {.name = "no notes",
         .call = [] { return encoded(API::Vocab::notes()); },
         .method = "GET",
         .rawPath = "/vocab/notes",
         .answer = "[]"},
        {.name = "a term",
         .call = [] { return encoded(API::Vocab::term("밥 1")); },
         .method = "GET",
         .rawPath = "/vocab/terms/%EB%B0%A5%201",
         .answer = term},
        {.name = "caption views, none",
         .call = [] { return encoded(API::Vocab::registerCaptionViews({})); },
         .method = "POST",
         .rawPath = "/vocab/caption-views",
         .body = R"({"caption_segment_ids":[]})",
         .answer = R"({"views_created":0,"notes_updated":0})"},
        {.name = "caption views in a lesson",
         .call =
             [] {
                 return encoded(API::Vocab::registerCaptionViews({"seg-1", "seg-2"}, QString("lesson-1")));
             },
         .method = "POST",
         .rawPath = "/vocab/caption-views",
         .body = R"({"caption_segment_ids":["seg-1","seg-2"],"lesson_id":"lesson-1"})",
         .answer = R"({"views_created":2,"notes_updated":1})"},
        {.name = "note without text",
         .call = [] { return encoded(API::Vocab::updateNote("note-1", std::nullopt)); },
         .method = "PATCH",
         .rawPath = "/vocab/notes/note-1",
         .body = "{}",
         .answer = term},
        {.name = "note with text",
         .call = [] { return encoded(API::Vocab::updateNote("note-1", QString("rice"))); },
         .method = "PATCH",
         .rawPath = "/vocab/notes/note-1",
         .body = R"({"user_note":"rice"})",
         .answer = term},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Checks first the status errors, then the unreadable answers, then the missing token. Both calls
// refused by status return no data, so the status must be checked even where the body is ignored.
TEST_F(ContentEndpoints, FailuresReachTheCallerUnchanged) {
    server.setRoute("POST", "/content/flag", ServiceDouble::Response::json(R"({"message":"no"})", 422));
    EXPECT_EQ(failure<BackendError>(API::Content::flag("c1", "s1")).statusCode, ErrorStatusCode(422));
    server.setRoute("DELETE", "/vocab/notes/n1", ServiceDouble::Response::json("{}", 404));
    EXPECT_EQ(failure<BackendError>(API::Vocab::deleteNote("n1")).statusCode, ErrorStatusCode(404));

    const std::string term = fixture("vocab/enriched_vocab_term.json");
    // Rows are filled by position: name, method, path, body, call, expected kind. A missing key
    // gives keyNotFound, a value of the wrong type typeMismatch, and a status text outside the
    // known ones dataCorrupted. In the list with one bad term the first entry is good and the
    // second has "yes" for is_saved; the whole call must fail instead of returning the good entry
    // alone.
    const UnreadableAnswer cases[] = {
        {"assignments missing", "GET", "/videos/daily-assignments", "{}",
         [] { return encoded(API::Content::dailyAssignments()); }, DecodingError::Kind::keyNotFound},
        {"a week that is text", "GET", "/lessons/weekly", R"({"week":"week-12"})",
         [] { return encoded(API::Content::weekly()); }, DecodingError::Kind::typeMismatch},
        {"an import status outside its values", "GET", "/content/import/j1", R"({"status":"paused"})",
         [] { return encoded(API::Content::importStatus("j1")); }, DecodingError::Kind::dataCorrupted},
        {"an applied interaction answered with nothing readable", "PATCH", "/videos/c1/interaction", "{}",
         [] { return encoded(API::Content::upsertInteraction({}, "c1")); }, DecodingError::Kind::keyNotFound},
        {"views without the notes count", "POST", "/vocab/caption-views", R"({"views_created":1})",
         [] { return encoded(API::Vocab::registerCaptionViews({"s1"})); }, DecodingError::Kind::keyNotFound},
        {"one bad term fails the list", "GET", "/vocab/notes",
         "[" + term + "," + edited(fixtureValue("vocab/enriched_vocab_term.json"), {"is_saved"}, "yes") + "]",
         [] { return encoded(API::Vocab::notes()); }, DecodingError::Kind::typeMismatch},
        {"notes that are no list", "GET", "/vocab/notes", term, [] { return encoded(API::Vocab::notes()); },
         DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) expectUnreadable(server, c);

    // Without a token nothing private is sent.
    server.clearRequests();
    // Removes the token the earlier calls relied on. The request list was cleared just before, as
    // those calls had filled it and the final check needs it empty.
    tokens.token.reset();
    // Compares the message, since BackendError is also the type for refusals by the service; the
    // text shows that the missing token stopped the call. A read and a delete are both tried.
    EXPECT_EQ(failure<BackendError>(API::Content::favorites()).localizedDescription(), "No auth token available");
    EXPECT_EQ(failure<BackendError>(API::Vocab::deleteNote("n1")).localizedDescription(), "No auth token available");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace content_endpoints_tests
