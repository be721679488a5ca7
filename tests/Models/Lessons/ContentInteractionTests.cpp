/*
 * Covers three small pieces of lesson playback: the record of what a user did with a content item,
 * the video orientation, and the choice between a stream and a plain URL. The interaction tests
 * decode JSON written inline, with the malformed inputs run as a parameterized suite, each under
 * its own name. The playback tests build their sources directly and compare them by value. No
 * state is shared between the tests.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/ContentInteraction.hpp"
#include "Models/Lessons/DailyAssignment.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "support/RecordTests.hpp"

namespace content_interaction_tests {
namespace {

TEST(UserContentInteraction, DecodesAndEncodesWithOptionalsLeftOut) {
    auto full = codec::decode<UserContentInteraction>(
        R"({"is_favorited":true,"rating":4,"watch_progress_seconds":12.5,"did_finish":false,"did_swipe_away":false})");
    EXPECT_EQ(full, (UserContentInteraction{true, 4, 12.5, false, false}));
    // The whole number 12 is accepted as seconds and becomes 12.0. The rating is null and the
    // swipe key is absent; both read as nullopt, and neither key is written back.
    auto bare = codec::decode<UserContentInteraction>(
        R"({"is_favorited":false,"watch_progress_seconds":12,"did_finish":true,"rating":null})");
    EXPECT_EQ(bare, (UserContentInteraction{false, std::nullopt, 12.0, true, std::nullopt}));
    EXPECT_EQ(codec::encodeToValue(bare),
              codec::parseJSON(R"({"is_favorited":false,"watch_progress_seconds":12.0,"did_finish":true})"));
    EXPECT_EQ(UserContentInteraction{}, (UserContentInteraction{false, std::nullopt, 0, false, std::nullopt}));
}

// Adds nothing to the base class; it gives the suite its name and its parameter type.
class InteractionDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(InteractionDecodeFailure, NamesTheFailingKey) { expectDecodeFailure<UserContentInteraction>(GetParam()); }

// The last argument makes each case's name part of the test's name. GoogleTest allows only
// letters, digits and underscores there and needs the names to be unique, hence "progressNull" and
// not a phrase. Numbers and booleans don't stand in for each other: 1 fails as a favourite flag,
// and true fails as a progress.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractionDecodeFailure,
    testing::Values(
        DecodeFailure{"favoritedMissing", R"({"watch_progress_seconds":1,"did_finish":true})", "keyNotFound",
                      "isFavorited"},
        DecodeFailure{"progressNull", R"({"is_favorited":true,"watch_progress_seconds":null,"did_finish":true})",
                      "valueNotFound", "watchProgressSeconds"},
        DecodeFailure{"progressBool", R"({"is_favorited":true,"watch_progress_seconds":true,"did_finish":true})",
                      "typeMismatch", "watchProgressSeconds"},
        DecodeFailure{"finishMissing", R"({"is_favorited":true,"watch_progress_seconds":1})", "keyNotFound",
                      "didFinish"},
        DecodeFailure{"ratingString",
                      R"({"is_favorited":true,"rating":"5","watch_progress_seconds":1,"did_finish":true})",
                      "typeMismatch", "rating"},
        DecodeFailure{"favoritedNumber", R"({"is_favorited":1,"watch_progress_seconds":1,"did_finish":true})",
                      "typeMismatch", "isFavorited"}),
    [](const auto& info) { return info.param.name; });

TEST(UserContentInteraction, EqualityAndFinishOrSwipe) {
    UserContentInteraction a{false, std::nullopt, 12.0, false, std::nullopt};
    UserContentInteraction b = a;
    b.watchProgressSeconds = 12.5;
    EXPECT_NE(a, b);
    b = a;
    // A swipe of false differs from an unknown one, although both give the same answer in
    // didFinishOrSwipeAway below.
    b.didSwipeAway = false;
    EXPECT_NE(a, b);
    struct Case {
        bool finish;
        std::optional<bool> swipe;
        bool expected;
    };
    // Either flag is enough, and an absent swipe counts as no swipe.
    for (const Case& c : std::vector<Case>{
             {true, std::nullopt, true}, {false, true, true}, {false, false, false}, {false, std::nullopt, false}}) {
        UserContentInteraction value;
        value.didFinish = c.finish;
        value.didSwipeAway = c.swipe;
        EXPECT_EQ(value.didFinishOrSwipeAway(), c.expected);
    }
}

// Names are matched with their case. Text that is no known name is dataCorrupted, anything but
// text is typeMismatch, and the path is empty because the value itself is the root.
TEST(VideoOrientation, DecodesOnlyItsTwoNames) {
    EXPECT_EQ(codec::decode<VideoOrientation>("\"horizontal\""), VideoOrientation::horizontal);
    EXPECT_EQ(codec::encode(VideoOrientation::vertical), "\"vertical\"");
    expectDecodeFailure<VideoOrientation>({"capital", "\"Vertical\"", "dataCorrupted", ""});
    expectDecodeFailure<VideoOrientation>({"number", "1", "typeMismatch", ""});
}

// An absent or empty playback id falls back to the URL. The id isn't trimmed, so a single space
// counts as an id and wins over the URL.
TEST(PlaybackSource, PrefersANonEmptyPlaybackId) {
    URL url = *URL::parse("https://cdn.example.com/v.mp4");
    EXPECT_EQ(PlaybackSource::make(std::nullopt, url), PlaybackSource::url(url));
    EXPECT_EQ(PlaybackSource::make(std::string(), url), PlaybackSource::url(url));
    EXPECT_EQ(PlaybackSource::make(std::string(" "), url), PlaybackSource::mux(" "));
    // The form with a content id in front chooses in the same way.
    EXPECT_EQ(PlaybackSource::make("content-id", std::string("abc"), url), PlaybackSource::mux("abc"));
    EXPECT_EQ(PlaybackSource::make("abc", std::nullopt, url).mediaURL(), url);
    // A stream never equals a URL source, even when the texts agree.
    URL same = *URL::parse("abc");
    EXPECT_NE(PlaybackSource::mux("abc"), PlaybackSource::url(same));
    EXPECT_EQ(PlaybackSource::url(*URL::parse("https://a/b")), PlaybackSource::url(*URL::parse("https://a/b")));
}

}  // namespace
}  // namespace content_interaction_tests
