#include <gtest/gtest.h>

#include <functional>

#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/ExplanationContent.hpp"
#include "Models/Users/Days.hpp"
#include "support/RecordTests.hpp"

namespace refused_values_tests {
namespace {

// What the records' own decoders refuse is the service's text, which may be megabytes: their
// errors quote an excerpt of it after their usual words, and so does the console dump.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

}  // namespace
}  // namespace refused_values_tests
