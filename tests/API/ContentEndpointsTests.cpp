#include <gtest/gtest.h>

#include "API/APIClientFixture.hpp"
#include "API/Content.hpp"
#include "API/EndpointCases.hpp"
#include "API/Vocab.hpp"
#include "support/Decoding.hpp"

using namespace api_testing;
using testing_support::edited;
using testing_support::fixture;
using testing_support::fixtureValue;

namespace {

class ContentEndpoints : public APIClientTest {};

std::string within(const char* key, const std::string& record) {
    return "{\"" + std::string(key) + "\":" + record + "}";
}

URL address(const char* text) { return *URL::parse(text); }

}  // namespace

TEST_F(ContentEndpoints, EveryContentEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string item = fixture("content/content_item_full.json");
    const std::string history = within("daily_activities", "[" + fixture("contracts/DailyUserActivity.json") + "]");
    const std::string page = R"({"items":[)" + item + R"(],"next_cursor":"c-2"})";
    const std::string week = fixture("contracts/API.Content.WeeklyContentResponse.json");
    const std::string weeks = fixture("contracts/RewindWeeksResponse.json");
    const std::string importing = R"({"status":"running","content":)" + item + R"(,"fail_reason":null})";

    const EndpointCase cases[] = {
        {"flag, no message",
         [] { return dropped(API::Content::flag("c1", "seg-4")); },
         "POST",
         "/content/flag",
         {},
         R"({"content_id":"c1","caption_segment_id":"seg-4"})",
         "",
         JSONValue(nullptr)},
        {"flag, a message",
         [] { return dropped(API::Content::flag("c1", "seg-4", QString("off by one"))); },
         "POST",
         "/content/flag",
         {},
         R"({"content_id":"c1","caption_segment_id":"seg-4","user_message":"off by one"})",
         R"({"flagged":true})",
         JSONValue(nullptr)},
        {"lexicon",
         [] { return encoded(API::Content::lexicon("c 1")); },
         "GET",
         "/content/c%201/lexicon",
         {},
         std::nullopt,
         within("segments", "[" + fixture("contracts/SegmentLexiconEntry.json") + "]")},
        {"daily assignments",
         [] { return encoded(API::Content::dailyAssignments()); },
         "GET",
         "/videos/daily-assignments",
         {},
         std::nullopt,
         fixture("contracts/API.Content.DailyAssignmentsResponse.json")},
        {"favourite videos",
         [] { return encoded(API::Content::favorites()); },
         "GET",
         "/videos/favorites",
         {},
         std::nullopt,
         within("videos", "[" + item + "]")},
        {"suggested, no cursor",
         [] { return encoded(API::Content::suggested(std::nullopt, 20)); },
         "GET",
         "/videos/suggested/paginated",
         {{"limit", "20"}},
         std::nullopt,
         page},
        {"suggested, an empty cursor and a negative limit",
         [] { return encoded(API::Content::suggested(QString(""), -5)); },
         "GET",
         "/videos/suggested/paginated",
         {{"limit", "-5"}, {"cursor", ""}},
         std::nullopt,
         page,
         std::nullopt,
         QByteArray("limit=-5&cursor=")},
        // A cursor is one value: its "&" and "=" cannot add items.
        {"suggested, a cursor with separators",
         [] { return encoded(API::Content::suggested(QString("a&b=c"), 1000000)); },
         "GET",
         "/videos/suggested/paginated",
         {{"limit", "1000000"}, {"cursor", "a&b=c"}},
         std::nullopt,
         page},
        {"rewind from the start",
         [] { return encoded(API::Content::rewind(10, 0)); },
         "GET",
         "/lessons/rewind",
         {{"limit", "10"}, {"offset", "0"}},
         std::nullopt,
         weeks},
        {"weekly, nothing given",
         [] { return encoded(API::Content::weekly()); },
         "GET",
         "/lessons/weekly",
         {},
         std::nullopt,
         week},
        {"weekly, rewind only",
         [] { return encoded(API::Content::weekly(std::nullopt, true)); },
         "GET",
         "/lessons/weekly",
         {{"rewind", "true"}},
         std::nullopt,
         "{}"},
        {"weekly, a week start only",
         [] { return encoded(API::Content::weekly(QString("2026-04-13"), false)); },
         "GET",
         "/lessons/weekly",
         {{"week_start", "2026-04-13"}},
         std::nullopt,
         week},
        {"weekly, an empty week start and rewind",
         [] { return encoded(API::Content::weekly(QString(""), true)); },
         "GET",
         "/lessons/weekly",
         {{"week_start", ""}, {"rewind", "true"}},
         std::nullopt,
         R"({"lessons":[]})"},
        {"import keeps the address as held",
         [] { return encoded(API::Content::importContent(address("https://www.youtube.com/watch?v=dQw4&t=42#c"))); },
         "POST",
         "/content/import",
         {},
         R"({"url":"https://www.youtube.com/watch?v=dQw4&t=42#c"})",
         R"({"import_job_id":"job-7"})"},
        {"import status",
         [] { return encoded(API::Content::importStatus("job/7")); },
         "GET",
         "/content/import/job%2F7",
         {},
         std::nullopt,
         importing},
        {"interaction of a fresh video",
         [] { return encoded(API::Content::upsertInteraction({}, "c1")); },
         "PATCH",
         "/videos/c1/interaction",
         {},
         R"({"is_favorited":false,"watch_progress_seconds":0,"did_finish":false})",
         item},
        {"interaction, rated and swiped away",
         [] {
             return encoded(API::Content::upsertInteraction({true, 4, 31.5, false, true}, "c/1"));
         },
         "PATCH",
         "/videos/c%2F1/interaction",
         {},
         R"({"is_favorited":true,"rating":4,"watch_progress_seconds":31.5,"did_finish":false,"did_swipe_away":true})",
         item},
        {"assignment, nothing given",
         [] { return encoded(API::Content::updateDailyAssignment("a1", std::nullopt, std::nullopt, std::nullopt)); },
         "PATCH",
         "/videos/daily-assignments/a1",
         {},
         "{}",
         history},
        {"assignment, everything given",
         [] { return encoded(API::Content::updateDailyAssignment("a1", false, 0, QString(""))); },
         "PATCH",
         "/videos/daily-assignments/a1",
         {},
         R"({"did_complete":false,"rating":0,"feedback":""})",
         history},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(ContentEndpoints, EveryVocabularyEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string term = fixture("vocab/enriched_vocab_term.json");
    const EndpointCase cases[] = {
        {"note with only a term",
         [] { return encoded(API::Vocab::createNote("term-1")); },
         "POST",
         "/vocab/notes",
         {},
         R"({"vocab_term_id":"term-1"})",
         term},
        {"note with everything, empty texts included",
         [] {
             return encoded(API::Vocab::createNote("term-1", QString(""), QString("seg-4"), QString("line-2"),
                                                   QString("lesson-1")));
         },
         "POST",
         "/vocab/notes",
         {},
         R"({"vocab_term_id":"term-1","user_note":"","caption_segment_id":"seg-4","speaking_drill_line_id":"line-2","lesson_id":"lesson-1"})",
         term},
        {"delete a note",
         [] { return dropped(API::Vocab::deleteNote("note/1")); },
         "DELETE",
         "/vocab/notes/note%2F1",
         {},
         std::nullopt,
         "",
         JSONValue(nullptr)},
        {"notes",
         [] { return encoded(API::Vocab::notes()); },
         "GET",
         "/vocab/notes",
         {},
         std::nullopt,
         "[" + term + "," + term + "]"},
        {"no notes", [] { return encoded(API::Vocab::notes()); }, "GET", "/vocab/notes", {}, std::nullopt, "[]"},
        {"a term",
         [] { return encoded(API::Vocab::term("밥 1")); },
         "GET",
         "/vocab/terms/%EB%B0%A5%201",
         {},
         std::nullopt,
         term},
        {"caption views, none",
         [] { return encoded(API::Vocab::registerCaptionViews({})); },
         "POST",
         "/vocab/caption-views",
         {},
         R"({"caption_segment_ids":[]})",
         R"({"views_created":0,"notes_updated":0})"},
        {"caption views in a lesson",
         [] {
             return encoded(API::Vocab::registerCaptionViews({"seg-1", "seg-2"}, QString("lesson-1")));
         },
         "POST",
         "/vocab/caption-views",
         {},
         R"({"caption_segment_ids":["seg-1","seg-2"],"lesson_id":"lesson-1"})",
         R"({"views_created":2,"notes_updated":1})"},
        {"note without text",
         [] { return encoded(API::Vocab::updateNote("note-1", std::nullopt)); },
         "PATCH",
         "/vocab/notes/note-1",
         {},
         "{}",
         term},
        {"note with text",
         [] { return encoded(API::Vocab::updateNote("note-1", QString("rice"))); },
         "PATCH",
         "/vocab/notes/note-1",
         {},
         R"({"user_note":"rice"})",
         term},
    };
    for (const auto& c : cases) expectEndpoint(server, c);
}

TEST_F(ContentEndpoints, FailuresReachTheCallerUnchanged) {
    server.setRoute("POST", "/content/flag", ServiceDouble::Response::json(R"({"message":"no"})", 422));
    EXPECT_EQ(failure<BackendError>(API::Content::flag("c1", "s1")).statusCode, ErrorStatusCode(422));
    server.setRoute("DELETE", "/vocab/notes/n1", ServiceDouble::Response::json("{}", 404));
    EXPECT_EQ(failure<BackendError>(API::Vocab::deleteNote("n1")).statusCode, ErrorStatusCode(404));

    const std::string term = fixture("vocab/enriched_vocab_term.json");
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
    tokens.token.reset();
    EXPECT_EQ(failure<BackendError>(API::Content::favorites()).localizedDescription(), "No auth token available");
    EXPECT_EQ(failure<BackendError>(API::Vocab::deleteNote("n1")).localizedDescription(), "No auth token available");
    EXPECT_TRUE(server.requests().empty());
}
