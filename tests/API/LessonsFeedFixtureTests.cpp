#include <gtest/gtest.h>

#include "API/APIClientFixture.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "support/WaitUntil.hpp"

namespace lessons_feed_fixture_tests {
namespace {

using api_testing::APIClientTest;
using testing_support::await;

// The generated feed of 2,500 lessons, served by the double over loopback as the service
// would answer the lessons feed, goes through the whole pipeline and decodes.
TEST_F(APIClientTest, TheGeneratedLessonsFeedDecodesThroughThePipeline) {
    QString error;
    ASSERT_TRUE(server.loadFixtures(TAVLIO_GENERATED_FIXTURES_DIR, &error)) << error.toStdString();
    const auto feed =
        await(APIClient::fetch<API::Lessons::LessonsFeedResponse>({.path = APIClient::path("/lessons/feed")}),
              testing_support::kWholeFeedMs);
    EXPECT_EQ(feed.lessons.size(), 2500u);
    ASSERT_TRUE(feed.shelves);
    EXPECT_FALSE(feed.shelves->hero.empty());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().method, "GET");
    EXPECT_EQ(server.requests().front().path, "/lessons/feed");
}

}  // namespace
}  // namespace lessons_feed_fixture_tests
