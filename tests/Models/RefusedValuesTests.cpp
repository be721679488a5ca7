#include <gtest/gtest.h>

#include <functional>

#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/ExplanationContent.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Users/Days.hpp"
#include "support/RecordTests.hpp"

namespace refused_values_tests {
namespace {

// What the records' own decoders refuse is the service's text, which may be megabytes: their
// errors quote an excerpt of it after their usual words, and so does the console dump. So is a
// map's key, which the path of a refusal under it quotes.
TEST(RefusedValues, AreQuotedAsAnExcerpt) {
    const std::string value(100'000, 'x');
    const std::string text = '"' + value + '"';
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const std::vector<Case> cases{
        {"a content item's level",
         [&] {
             const std::string item = R"({"id":"c1","source_url":"https://example.com/v","source_type":"internal",
               "level":)" + text + R"(,"language":"english","duration_seconds":60,"categories":[],"caption_segments":[],
               "user_interaction":{"is_favorited":false,"watch_progress_seconds":0,"did_finish":false}})";
             testing_support::expectQuotedAsAnExcerpt<ContentItem>(
                 item, "Cannot initialize LanguageLevel from invalid String value ", value);
         }},
        {"a tutor explanation card's type",
         [&] {
             testing_support::expectQuotedAsAnExcerpt<ExplanationContent>(
                 edited(fixtureValue("contracts/ExplanationContent.json"), {"cards", "1", "type"}, JSONValue(value)),
                 "Unknown tutor explanation card type: ", value);
         }},
        {"a time of day",
         [&] { testing_support::expectQuotedAsAnExcerpt<TimeOfDay>(text, "Invalid TIME format: ", value); }},
        // A map's key is quoted in the path of a value refused under it.
        {"a lessons feed's ordering key",
         [&] {
             testing_support::expectQuotedAsAnExcerpt<API::Lessons::LessonsFeedResponse>(
                 edited(fixtureValue("contracts/API.Lessons.LessonsFeedResponse.json"), {"orderings"},
                        JSONValue::object({{value, JSONValue(5)}})),
                 "orderings \u2192 ", value, testing_support::QuotedIn::path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

}  // namespace
}  // namespace refused_values_tests
