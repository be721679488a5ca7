/*
 * Decodes conversation videos and checks what is derived from them: the playback source, the
 * thumbnail address and equality. Most tests start from the full fixture and then change single
 * members, so the expected addresses depend on its values. A text that can't be parsed as a URL is
 * kept in the record and leads to an absent result later, not to a decoding error. The user's
 * response is built directly and is tested for equality only.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/ConversationVideo.hpp"
#include "support/RecordTests.hpp"

namespace conversation_video_tests {
namespace {

// Decodes anew on each call, so a test can change its copy without affecting the others.
ConversationVideo video() { return codec::decode<ConversationVideo>(fixture("contracts/ConversationVideo.json")); }

// Turns the URL into text, so a failed comparison prints the address and an absent URL compares as
// nullopt without being dereferenced.
std::optional<std::string> text(const std::optional<URL>& url) {
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}

TEST(ConversationVideo, PlaybackSourceNeedsAUsableVideoURL) {
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> playbackId;
        std::optional<PlaybackSource> source;
    };
    const URL address = *URL::parse("https://cdn.tavlio.app/cv/1.mp4");
    const std::vector<Case> cases = {
        {"https://cdn.tavlio.app/cv/1.mp4", "cvPlayback01", PlaybackSource::mux("cvPlayback01")},
        {"https://cdn.tavlio.app/cv/1.mp4", "", PlaybackSource::url(address)},
        {"https://cdn.tavlio.app/cv/1.mp4", std::nullopt, PlaybackSource::url(address)},
        {std::nullopt, "cvPlayback01", std::nullopt},
        {"http://[nope", "cvPlayback01", std::nullopt},
    };
    for (const Case& c : cases) {
        ConversationVideo v = video();
        v.videoUrl = c.url;
        v.videoMuxPlaybackId = c.playbackId;
        EXPECT_EQ(v.playbackSource(), c.source) << c.url.value_or("(absent)");
    }
}

TEST(ConversationVideo, ThumbnailPrefersTheStreamStill) {
    ConversationVideo v = video();
    EXPECT_EQ(text(v.thumbnailURL()), "https://image.mux.com/cvPlayback01/thumbnail.jpg?time=12.45&width=1200");
    // The time of the still depends on the captions: without them it drops from 12.45 to 0.0, and
    // the address is still produced.
    v.captionSegments.clear();
    EXPECT_EQ(text(v.thumbnailURL()), "https://image.mux.com/cvPlayback01/thumbnail.jpg?time=0.0&width=1200");
    // The playback id is one encoded path segment.
    v.videoMuxPlaybackId = "a/b?c";
    EXPECT_EQ(text(v.thumbnailURL()), "https://image.mux.com/a%2Fb%3Fc/thumbnail.jpg?time=0.0&width=1200");
    // An empty playback id names no stream: the thumbnail text is used.
    v.videoMuxPlaybackId = "";
    EXPECT_EQ(text(v.thumbnailURL()), "https://cdn.tavlio.app/cv/1.jpg");
    v.videoMuxPlaybackId.reset();
    EXPECT_EQ(text(v.thumbnailURL()), "https://cdn.tavlio.app/cv/1.jpg");
    // With no stream to use, a thumbnail text that can't be parsed gives no URL, just as an absent
    // one does.
    v.videoThumbnailUrl = "http://[nope";
    EXPECT_FALSE(v.thumbnailURL());
    v.videoThumbnailUrl.reset();
    EXPECT_FALSE(v.thumbnailURL());
}

TEST(ConversationVideo, CaptionsAreRequiredAndOptionalsLeftOut) {
    const JSONValue base = fixtureValue("contracts/ConversationVideo.json");
    auto empty = codec::decode<ConversationVideo>(edited(base, {"caption_segments"}, JSONValue::array()));
    EXPECT_TRUE(empty.captionSegments.empty());
    const std::vector<DecodeFailure> cases = {
        {"no captions", edited(base, {"caption_segments"}, std::nullopt), "keyNotFound", "captionSegments"},
        {"null captions", edited(base, {"caption_segments"}, nullptr), "valueNotFound", "captionSegments"},
        {"order as text", edited(base, {"sequence_order"}, "2"), "typeMismatch", "sequenceOrder"},
        {"caption without text", edited(base, {"caption_segments", "0", "text"}, std::nullopt), "keyNotFound",
         "captionSegments \u2192 Index 0 \u2192 text"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<ConversationVideo>(failure);
    // Only the three named members are set. The optional ones leave no key behind, but the
    // captions are written as [], because decoding fails without that key.
    ConversationVideo bare{.id = "cv", .contentId = "c", .sequenceOrder = 1};
    EXPECT_EQ(codec::encode(bare), R"({"id":"cv","content_id":"c","sequence_order":1,"caption_segments":[]})");
}

TEST(ConversationVideo, EqualityFollowsCaptionOrder) {
    ConversationVideo a = video();
    // A second caption with different contents is needed, or swapping the two would change
    // nothing.
    a.captionSegments.push_back(CaptionSegment{.id = "s2", .text = "네", .startTime = 15, .endTime = 16});
    ConversationVideo b = a;
    std::swap(b.captionSegments[0], b.captionSegments[1]);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ConversationVideo(a));
}

TEST(ConversationUserResponse, EqualityCountsTheRecording) {
    ConversationUserResponse spoken{"안녕하세요", URL::parse("https://cdn.tavlio.app/r.m4a"),
                                    ConversationUserResponse::Mode::voice};
    ConversationUserResponse without = spoken;
    without.audioURL.reset();
    EXPECT_NE(spoken, without);
    // Starts from the copy that has no recording, so the mode is the only difference.
    ConversationUserResponse typed = without;
    typed.mode = ConversationUserResponse::Mode::text;
    EXPECT_NE(without, typed);
    EXPECT_EQ(spoken, ConversationUserResponse(spoken));
}

}  // namespace
}  // namespace conversation_video_tests
