/*
 * Checks the caption segment attachment: decoding, the accessors that turn stored text into URLs,
 * equality and the built-in samples. Addresses are held as plain strings and parsed when an
 * accessor is called, so bad text survives decoding and shows up as an absent URL. The tutor note
 * is an optional nested record with its own optional picture. Several tests write through that
 * note directly, which relies on the full fixture containing one.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/SharedCaptionSegments.hpp"
#include "support/RecordTests.hpp"

namespace shared_caption_segments_tests {

TEST(CaptionSegmentAttachment, DecodingEdges) {
    const JSONValue full = fixtureValue("contracts/CaptionSegmentAttachment.json");
    JSONValue bare = full;
    // These four keys are the optional ones; the six keys expected below are what remains.
    for (const char* key : {"segment_end_time", "thumbnail_url", "mux_playback_id", "tutor_annotation"})
        bare.asObject().erase(key);
    const auto attachment = codec::decode<CaptionSegmentAttachment>(bare.serialized());
    EXPECT_FALSE(attachment.segmentEndTime || attachment.thumbnailUrl || attachment.muxPlaybackId ||
                 attachment.tutorAnnotation);
    // Checking the key names shows that absent members are omitted and not written as null.
    EXPECT_EQ(keysOf(codec::encodeToValue(attachment)),
              (std::vector<std::string>{"caption_segment_id", "lesson_id", "lesson_title", "segment_start_time",
                                        "segment_text", "video_url"}));
    // A whole number in the JSON is accepted for a floating-point time, so 12 becomes 12.0.
    EXPECT_EQ(codec::decode<CaptionSegmentAttachment>(edited(full, {"segment_start_time"}, 12)).segmentStartTime, 12.0);
    // Only the picture inside the note is removed; the note itself must survive.
    const auto noPicture =
        codec::decode<CaptionSegmentAttachment>(edited(full, {"tutor_annotation", "tutor_avatar_url"}, std::nullopt));
    ASSERT_TRUE(noPicture.tutorAnnotation);
    EXPECT_FALSE(noPicture.tutorAnnotation->tutorAvatarUrl);
    // A null required time is reported differently from one of the wrong type, and the text "12.4"
    // is not converted to a number. Once a note is present, its tutor name is required.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"start time null", edited(full, {"segment_start_time"}, nullptr), "valueNotFound", "segmentStartTime"},
             {"start time as text", edited(full, {"segment_start_time"}, "12.4"), "typeMismatch", "segmentStartTime"},
             {"no tutor name", edited(full, {"tutor_annotation", "tutor_name"}, std::nullopt), "keyNotFound",
              "tutorAnnotation \u2192 tutorName"},
             {"note not an object", edited(full, {"tutor_annotation"}, "note"), "typeMismatch", "tutorAnnotation"},
         })
        expectDecodeFailure<CaptionSegmentAttachment>(failure);
}

TEST(CaptionSegmentAttachment, Links) {
    // Left mutable because each case below overwrites the three address members of this one
    // object.
    auto attachment =
        codec::decode<CaptionSegmentAttachment>(fixture("contracts/CaptionSegmentAttachment.json"));
    struct Case {
        std::optional<std::string> text;
        bool present;
    };
    // Missing, empty and malformed text all give no URL; the accessor returns an empty optional
    // for each of them.
    for (const Case& c : {Case{std::nullopt, false}, Case{"", false}, Case{"https://images.tavlio.app/s.jpg", true},
                          Case{"http://[bad", false}}) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        attachment.thumbnailUrl = c.text;
        attachment.tutorAnnotation->tutorAvatarUrl = c.text;
        EXPECT_EQ(attachment.thumbnailURL().has_value(), c.present);
        EXPECT_EQ(attachment.tutorAnnotation->tutorAvatarURL().has_value(), c.present);
        // The video address is a plain string and cannot be absent, so the missing case is stood
        // for by an empty one.
        attachment.videoUrl = c.text.value_or("");
        EXPECT_EQ(attachment.videoURL().has_value(), c.present);
    }
}

TEST(CaptionSegmentAttachment, Equality) {
    const auto full =
        codec::decode<CaptionSegmentAttachment>(fixture("contracts/CaptionSegmentAttachment.json"));
    auto otherPicture = full;
    // Changes a value two levels down to show that comparison covers the nested note's members.
    otherPicture.tutorAnnotation->tutorAvatarUrl = "https://images.tavlio.app/other.jpg";
    EXPECT_NE(full, otherPicture);
    auto a = full, b = full;
    // With the optional parts cleared on both copies, two absent values must compare equal, and an
    // absent value must differ from a present one.
    a.tutorAnnotation.reset();
    a.segmentEndTime.reset();
    b.tutorAnnotation.reset();
    b.segmentEndTime.reset();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, full);
    // One copy now has an end time and the other has none, which is enough to make them unequal.
    b.segmentEndTime = 15.2;
    EXPECT_NE(a, b);
}

TEST(CaptionSegmentAttachment, PreviewSamples) {
    const auto& first = CaptionSegmentAttachment::preview();
    // Equal addresses show that repeated calls return the same shared object, not a fresh copy.
    EXPECT_EQ(&first, &CaptionSegmentAttachment::preview());
    EXPECT_EQ(first.segmentStartTime, 12.4);
    EXPECT_EQ(first.segmentEndTime, 15.2);
    EXPECT_TRUE(first.thumbnailURL() && first.videoURL());
    EXPECT_FALSE(first.muxPlaybackId || first.tutorAnnotation);
    const auto& noted = CaptionSegmentAttachment::previewWithTutorNote();
    ASSERT_TRUE(noted.tutorAnnotation);
    EXPECT_FALSE(noted.tutorAnnotation->tutorAvatarUrl);
    // The annotated sample describes the same segment as the plain one, so the ids must stay in
    // step if either is edited.
    EXPECT_EQ(noted.captionSegmentId, first.captionSegmentId);
    const auto& minimal = CaptionSegmentAttachment::previewMinimal();
    EXPECT_EQ(minimal.segmentStartTime, 0.0);
    EXPECT_EQ(minimal.segmentEndTime, 2.6);
    // This sample has no thumbnail or note but keeps a video address that parses.
    EXPECT_FALSE(minimal.thumbnailUrl || minimal.tutorAnnotation);
    EXPECT_TRUE(minimal.videoURL());
}

}  // namespace shared_caption_segments_tests
