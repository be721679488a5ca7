#include <gtest/gtest.h>

#include <functional>

#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/ExplanationContent.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Users/Days.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/RecordTests.hpp"

namespace refused_values_tests {
namespace {

// What the records' own decoders refuse is the service's text, which may be megabytes: their
// errors quote an excerpt of it after their usual words, and so does the console dump. So is a
// map's key, which the path of a refusal under it quotes. A registered secret in such a text
// shows nowhere, wherever the excerpt's cut falls in it.
TEST(RefusedValues, AreQuotedAsAnExcerpt) {
    using testing_support::expectQuotedAsAnExcerpt;
    using testing_support::QuotedIn;
    const RegisteredSecret secret("refused_values_tests", "rg-refused-4242-");
    const auto quoted = [](const std::string& value) { return '"' + value + '"'; };
    const auto contentItem = [&](const std::string& sourceURL, const std::string& level) {
        return R"({"id":"c1","source_url":)" + quoted(sourceURL) + R"(,"source_type":"internal","level":)" +
               quoted(level) + R"(,"language":"english","duration_seconds":60,"categories":[],"caption_segments":[],
               "user_interaction":{"is_favorited":false,"watch_progress_seconds":0,"did_finish":false}})";
    };
    struct Case {
        const char* name;
        // Decodes a body that holds the refused text value and checks how it is quoted.
        std::function<void(const std::string& value, std::string_view secret)> check;
        std::string prefix = "";  // what the refused text must start with to be refused
    };
    const std::vector<Case> cases{
        {"a content item's level",
         [&](const std::string& value, std::string_view hidden) {
             expectQuotedAsAnExcerpt<ContentItem>(contentItem("https://example.com/v", value),
                                                  "Cannot initialize LanguageLevel from invalid String value ", value,
                                                  QuotedIn::description, hidden);
         }},
        {"a content item's source address",
         [&](const std::string& value, std::string_view hidden) {
             expectQuotedAsAnExcerpt<ContentItem>(contentItem(value, "beginner"), "Invalid URL string: ", value,
                                                  QuotedIn::description, hidden);
         },
         "https://a b/"},
        {"a tutor explanation card's type",
         [&](const std::string& value, std::string_view hidden) {
             expectQuotedAsAnExcerpt<ExplanationContent>(
                 edited(fixtureValue("contracts/ExplanationContent.json"), {"cards", "1", "type"}, JSONValue(value)),
                 "Unknown tutor explanation card type: ", value, QuotedIn::description, hidden);
         }},
        {"a time of day",
         [&](const std::string& value, std::string_view hidden) {
             expectQuotedAsAnExcerpt<TimeOfDay>(quoted(value), "Invalid TIME format: ", value, QuotedIn::description,
                                                hidden);
         }},
        // A map's key is quoted in the path of a value refused under it.
        {"a lessons feed's ordering key",
         [&](const std::string& value, std::string_view hidden) {
             expectQuotedAsAnExcerpt<API::Lessons::LessonsFeedResponse>(
                 edited(fixtureValue("contracts/API.Lessons.LessonsFeedResponse.json"), {"orderings"},
                        JSONValue::object({{value, JSONValue(5)}})),
                 "orderings \u2192 ", value, QuotedIn::path, hidden);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(c.prefix + std::string(100'000, 'x'), {});
        // The excerpt keeps a little less than its bound (its marker takes the rest): from well
        // before the cut to past it, the secret is whole before it, across it, and after it.
        constexpr std::size_t kBound = codec::diagnostics::kExcerptBytes;
        for (std::size_t at = kBound - 80; at < kBound; at += 5) {
            SCOPED_TRACE(at);
            c.check(c.prefix + std::string(at - c.prefix.size(), 'x') + secret.value + std::string(kBound, 'x'),
                    secret.value);
        }
    }
}

}  // namespace
}  // namespace refused_values_tests
