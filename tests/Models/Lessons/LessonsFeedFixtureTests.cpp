#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "fixtures/generator/AccountGenerator.hpp"
#include "fixtures/generator/LessonGenerator.hpp"

namespace lessons_feed_fixture_tests {

using namespace API::Lessons;

namespace {

// A fixture the build wrote, by its file name.
std::string generatedText(const char* file) {
    std::ifstream in(std::string(TAVLIO_GENERATED_FIXTURES_DIR "/") + file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string& generatedFeed() {
    static const std::string text = generatedText("lessons_feed.json");
    return text;
}

TEST(LessonsFeedFixture, TheGeneratedFeedDecodesWhole) {
    ASSERT_FALSE(generatedFeed().empty()) << "the build writes the fixture before the tests run";
    const LessonsFeedResponse feed = codec::decode<LessonsFeedResponse>(generatedFeed());
    ASSERT_EQ(feed.lessons.size(), 2500u);
    std::set<std::string> ids;
    std::size_t withParts = 0, untitled = 0, pictured = 0, recordings = 0, groups = 0;
    for (const auto& lesson : feed.lessons) {
        ids.insert(lesson.id);
        withParts += lesson.parts && !lesson.parts->empty();
        untitled += lesson.displayTitleWithNewlines == "no_title";
        groups += lesson.groupCount.value_or(0) > 1;
        for (const auto& user : lesson.completionsOrEmpty().users) {
            pictured += user.profilePictureUrl.has_value();
            recordings += user.freeResponseAudioUrl.has_value();
        }
    }
    EXPECT_EQ(ids.size(), 2500u);
    EXPECT_GT(withParts, 0u);
    EXPECT_GT(untitled, 0u);
    EXPECT_GT(pictured, 1000u);
    EXPECT_GT(recordings, 100u);
    EXPECT_GT(groups, 100u);
    ASSERT_TRUE(feed.shelves && feed.config && feed.difficultySelector && feed.lastWorkedLessonId);
    EXPECT_EQ(feed.shelves->hero.size(), 5u);
    EXPECT_FALSE(feed.orderings.empty());
    EXPECT_GT(generatedFeed().size(), 10'000'000u) << "a realistically large body";
}

// Every optional member of a lesson is present in some lesson and absent in another, so the
// fixture exercises both paths of every key.
TEST(LessonsFeedFixture, EveryOptionalMemberOfALessonIsExercised) {
    // Read from the parsed document itself: a JSONValue tree of the whole feed would cost a
    // sanitizer build most of this executable's run.
    const codec::Document feed(generatedFeed());
    const auto& members = codec::detail::recordKeys<TutorLesson>().members;
    std::map<std::string, std::size_t> present;
    const simdjson::dom::array lessons = feed.root()["lessons"].get_array().value();
    ASSERT_EQ(lessons.size(), 2500u);
    for (const simdjson::dom::element lesson : lessons) {
        const simdjson::dom::object object = lesson.get_object().value();
        for (const auto field : object)
            if (!field.value.is_null()) ++present[std::string(field.key)];
    }
    for (const auto& member : members) {
        const std::string& key = member.wireKey;
        EXPECT_GT(present[key], 0u) << key << " never present";
        if (key != "id" && key != "tutor_id" && key != "content_id" && key != "content") {
            EXPECT_LT(present[key], 2500u) << key << " never absent";
        }
    }
}

TEST(LessonsFeedFixture, TheGeneratorIsDeterministic) {
    const std::string once = FixtureGenerator::lessonsFeedText(40, 7);
    // Compared without printing: a difference would fill the log with megabytes.
    EXPECT_TRUE(once == FixtureGenerator::lessonsFeedText(40, 7));
    EXPECT_FALSE(once == FixtureGenerator::lessonsFeedText(40, 8));
    EXPECT_NO_THROW((void)codec::decode<LessonsFeedResponse>(once));
}

// The build wrote the snapshot in another process at another time: the same arguments give the
// same bytes now, with no clock or machine in them.
TEST(AccountSnapshotFixture, TheBuildsSnapshotIsWhatTheGeneratorWritesNow) {
    const std::string built = generatedText("account_snapshot.json");
    ASSERT_FALSE(built.empty()) << "the build writes the fixture before the tests run";
    // The arguments the build passes; compared without printing, as above.
    EXPECT_TRUE(built == FixtureGenerator::accountSnapshotText(120, 2500));
}

}  // namespace

}  // namespace lessons_feed_fixture_tests
